/*
 * Prints a saved sale as a receipt by feeding a ReceiptLayout to Document_Print, which calls its
 * Heading, items, Totals, Payments, card slips and Footer in turn. Every field is taken from fixed
 * character positions of the stored header, line and payment records. Gift, duplicate, copy and
 * training options decide which titles, prices, payments and card details appear. The
 * record-number overload reads the document first and keeps the last card payment record, and the
 * sale overload builds the options from gSaleSave and clears its one-shot flags afterwards.
 */
#include "print/receipt.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/line_reader.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "print/document_parts.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/stored_document.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"

namespace tarvo {
namespace {

using namespace print_text;

// Receipt variant of the paid-document layout; o_ holds the printout options, header_ the stored
// header record, and lang_ the document language that Heading sets for the later parts.
class ReceiptLayout final : public PaidDocumentLayout {
public:
    using PaidDocumentLayout::PaidDocumentLayout;

    void Heading() override;
    void Totals() override;
    // Gift receipts show no payments.
    void Payments() override {
        if (!o_.gift) PaidDocumentLayout::Payments();
    }
    void Footer() override;

private:
    void Item(std::string_view line) const override;
    void CardSlip(const std::string& pay) const override;
};

void ReceiptLayout::Heading() {
    const std::string_view inv = header_;
    // lang_ is set here because Item, CardSlip and Totals read it later.
    lang_ = DocumentLanguage(inv);
    if (o_.training) Title(M(Message::TrainingModeTitle));
    if (Duplicate()) Title(M(Message::DuplicateTitle));
    Header_Print();
    // A "1" at header character 11 marks a credit document; a "4" at character 119 prints it as a
    // return.
    if (Mid(inv, 11, 1) == "1") {
        Title(Mid(inv, 119, 1) == "4" ? M(Message::Return) : M(Message::CreditNote));
        Line("");
        Line("");
    }
    if (o_.gift) {
        Title(M(Message::GiftReceiptTitle));
        Line("");
    }
    Line(M(Message::Invoice) + Col(inv, 1, 7) + gap_ + "Date:  " + DateText(inv, 12, lang_));
    Line("Terminal: " + gTerminalNumber + gap_ + M(Message::Time) + Col(inv, 20, 2) + ":" + Col(inv, 22, 2));

    // The manager line appears only when the trimmed number is non-empty and Manager_FindByNumber
    // finds it.
    if (const std::string manager = ColTrim(inv, 32, 8); !manager.empty()) {
        if (const auto k = Manager_FindByNumber(manager))
            Line(M(Message::Manager) + gData.ManagerTable[static_cast<std::size_t>(*k)].ManagerName);
    }
    CashierLine(inv, lang_);
    SalesmanLine(inv, lang_);
    if (gSettings.gPrintClient) ClientBlock(inv, M(Message::Number));
    Line(RuleText());
}

void ReceiptLayout::Item(std::string_view line) const {
    const bool gift = o_.gift;
    const std::optional<std::string> product = Product_FindPlain(ColRTrim(line, 19, 20));
    if (!product) {
        Line("Product Not Found");
        return;
    }
    const std::string& p = *product;
    std::string marks = "(";
    // One mark per product flag at positions 90 to 92: flags "1", "0", "1" print "(T T)".
    for (std::size_t k = 0; k < 3; ++k) marks += Mid(p, 90 + k, 1) == "1" ? 'T' : ' ';
    marks += ")";

    const Money price = Amount(line, 57, 9);
    const double P = price.ToDouble();
    const double Q = Number(line, 39, 9);
    const std::string unitsText = Col(p, 175, wide_ ? 5 : 4);
    const double U = Trim(unitsText).empty() ? 0.0 : Num_Val(Trim(unitsText));
    // Extended amount rounded by ToCents, divided by the product's units when they are non-zero:
    // price 3.00, quantity 2 and units 4 give 1.50; blank units count as 0 and give 6.00.
    const double E = ToCents(U != 0 ? P * Q / U : P * Q);
    const std::string desc = Col(p, 60, 30);
    const std::string& unit = gSettings.gWeightUnit;

    // Products with "S" at position 9 show quantity, weight unit and unit price on every paper
    // width.
    if (Mid(p, 9, 1) == "S") {
        if (!wide_) {
            Line(Fit(desc, 30));
            if (!gift) {
                const std::string ps = Num_Format(P, "####0.00"), es = Num_Format(E, "#####0.00");
                // Blanks(8 - Len(...)) right-aligns each amount in eight columns after its "$".
                Line(Right(Num_Format(Q, "#0.000"), 14) + " " + unit + " @" + Blanks(8 - Len(ps)) + "$" + ps + "/" +
                     unit + Blanks(8 - Len(es)) + "$" + es);
            }
        } else if (gift) {
            Line(Fit(desc, 23) + " ");
        } else {
            const std::string ps = Num_Format(P, "###0.00"), es = Num_Format(E, "####0.00");
            Line(Fit(desc, 23) + " " + Right(Num_Format(Q, "#0.000"), 6) + " " + unit + " @" + Blanks(7 - Len(ps)) +
                 "$" + ps + "/" + unit + Blanks(7 - Len(es)) + "$" + es);
        }
    } else if (!wide_) {
        std::string first = Fit(desc, 25) + " ";
        if (gift) {
            Line(first);
        } else {
            // A units value of exactly 1 prints the five characters at product position 94; any
            // other value prints "/" and the units.
            first += (U == 1) ? Col(p, 94, 5) : "/" + Col(p, 175, 4);
            const std::string ps = Num_Format(P, "####0.00");
            // A quantity of one fits on the description line; any other quantity adds a "qty x
            // price = extended" line.
            if (Q == 1) {
                Line(first + Blanks(8 - Len(ps)) + "$" + ps);
            } else {
                Line(first);
                const std::string es = Num_Format(E, "####0.00");
                Line(Blanks(6) + M(Message::Qty) + Col(line, 39, 9) + "x" + Blanks(8 - Len(ps)) + ps + " =" +
                     Blanks(8 - Len(es)) + "$" + es);
            }
        }
    } else {
        // On wide paper the line is one row: description, quantity, then, except on gift receipts,
        // price and extended amount.
        std::string text = Fit(desc, 30) + Right(ColTrim(line, 39, 7), 7);
        if (!gift) text += Right(Num_Format(P, "####0.00"), 8) + Right(Num_Format(E, "#####0.00"), 9);
        Line(text);
    }
    if (gSettings.gPrintOption811) {
        // The product key column depends on the key mode: 12 for Number, 40 otherwise.
        const std::size_t col = gSettings.gProductKeyMode.asText == ProductKey::Number ? 12 : 40;
        Line(Col(p, col, wide_ ? 20 : 17) + M(Message::Tax) + marks);
    }
    // A "1" at line character 88 adds the 21 characters from position 66 as an extra line.
    if (Mid(line, 88, 1) == "1") Line(Col(line, 66, 21));
}

void ReceiptLayout::Totals() {
    if (o_.gift) return;
    const Money total = Amount(header_, 101, 9);
    SubtotalLines(header_, lang_);
    const std::string t = total.Format("##,##0.00");
    // Printers other than the spooler print the total as a title after seven blanks; the spooler
    // gets a plain line with the total right-aligned in 21 columns.
    if (gSettings.gPrinterType != PrinterType::Spooler) {
        More(Blanks(7));
        Title(M(Message::TotalLabel91) + Blanks(9 - Len(t)) + t);
    } else {
        Line(Blanks(7) + Fit(M(Message::TotalLabel91), 11) + Right(t, 21));
    }
    Print_Check();
}

void ReceiptLayout::CardSlip(const std::string& pay) const {
    const Money amount = Amount(pay, 18, 9);
    // A negative amount prints as a refund.
    const bool refund = amount < Money();
    Line(refund ? "REFUND" : "PURCHASE");
    Line(std::string(lang_ == 2 ? "MONTANT: " : "AMOUNT: ") + Amt(amount));
    Line(Mid(pay, 47, 1) == "1" ? "SWIPE" : "MANUAL");
    const std::string signature = CardSignatureName(pay, lang_);
    std::string number = Trim(DecodedField(pay, 48, 25));
    // The full card number is printed only on the first copy (copy 0), and only when
    // gFullCardNumberCopy is set; otherwise MaskedCardNumber hides it.
    const bool whole = o_.copy == 0 && gSettings.gFullCardNumberCopy;
    if (!whole) number = MaskedCardNumber(number);
    More(Fit(number, 21));
    const std::string expiry = Fit(DecodedField(pay, 73, 10), 10);
    // A blank expiry still prints an empty line, so the lines below stay in place.
    if (!AllBlank(expiry))
        Line(std::string(lang_ == 2 ? "Expir.: " : "Expiry: ") + expiry);
    else
        Line("");
    Line("AUTHORIZATION: " + CardAuthorization(pay));
    Line("");
    Line(Blanks(18) + "APPROVED");
    // Only the first copy gets three blank lines and the signature block.
    if (o_.copy == 0) {
        Line("");
        Line("");
        Line("");
        SignatureBlock(wide_, signature);
    }
    Print_Check();
}

void ReceiptLayout::Footer() {
    const std::string ref = Col(header_, 120, 20);
    // The reference is header characters 120 to 139; it is left out on gift receipts and when
    // blank.
    if (!o_.gift && !AllBlank(ref)) Line(M(Message::ReferenceLabel92) + ref);
    Closing_Print();
}

}  // namespace

void Closing_Print() {
    ReceiptText_Print();
    // Empty footer lines are skipped.
    if (gSettings.gPrintFooter)
        for (const std::string& f : gSettings.gFooterLine)
            if (!f.empty()) Line(f);
}

void Header_Print() {
    // Empty header lines are skipped, and a blank line always follows the header.
    for (const std::string& h : gSettings.gHeaderLine)
        if (!h.empty()) Line(h);
    Line("");
}

void ReceiptText_Print() {
    // A missing or unreadable file prints nothing.
    LineReader in;
    if (!in.Open(gConstants.paths.programFolder + "/receipt.txt")) return;
    std::string l;
    while (in.Next(l)) Line(l);
}

// Updated only when a printout reports a card payment, so it otherwise keeps its earlier value.
std::int32_t gCardPaymentRecNo = 0;

PrintoutResult Receipt_Print(const StoredDocument& doc, const PrintoutOptions& options) {
    PrintoutResult off;
    // When Printout_Off reports printing as off, its result is returned and no layout is built.
    if (Printout_Off("Print_Recipt", off)) return off;
    ReceiptLayout layout(doc, options);
    layout.result.status =
        Document_Print(layout, "Print_Recipt: HandlerReceipt, Error detected during printout of receipt");
    return layout.result;
}

PrintoutResult Receipt_Print(std::int32_t recNo, const PrintoutOptions& options) {
    // A receipt without its lines or payments would look whole: one that
    // cannot be read is not printed, and never reported as printed.
    StoredDocument doc;
    PrintoutResult printed;
    if (!StoredDocument_ReadToPrint(DocumentKind::Receipt, recNo, "Print_Recipt", doc, printed, options.training))
        return printed;
    printed = Receipt_Print(doc, options);
    // Only a printout that reports a card payment changes gCardPaymentRecNo.
    if (printed.cardPaymentRecNo) gCardPaymentRecNo = *printed.cardPaymentRecNo;
    return printed;
}

void Receipt_Print(const Sale& sale) {
    // Printing switched off leaves the requests for the next printout.
    if (Printer_IsOff("Print_Recipt")) return;
    PrintoutOptions options;
    options.gift = gSaleSave.gGiftReceipt;
    options.duplicate = gSaleSave.gReceiptDuplicate;
    options.copy = gSaleSave.gReceiptCopy;
    options.training = sale.State().mode == RegisterMode::Training;
    const PrintoutResult printed = Receipt_Print(gSaleSave.gPrintRecordNo, options);
    gPrint.gPrintStatus = printed.status;
    // The duplicate flag is cleared only once the duplicate title was actually printed, and the
    // gift flag after every printout that was attempted.
    if (printed.duplicateShown) gSaleSave.gReceiptDuplicate = false;
    gSaleSave.gGiftReceipt = false;
}

}  // namespace tarvo
