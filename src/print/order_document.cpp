/*
 * Prints a stored order, either a store order or a client order, as a paid document. OrderLayout
 * fills the heading, item, totals, card-slip and footer hooks of PaidDocumentLayout, and
 * Document_Print runs them. The three Order_Print overloads chain together. The one taking a sale
 * reads record gSaleSave.gPrintRecordNo into a StoredDocument and prints it with the sale's
 * duplicate and training options. Every field is read by fixed columns of the order header, its
 * lines, its payments or the product record.
 */
#include "print/order_document.h"

#include <exception>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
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

// The document title: a store order, or the client order's document type.
// A type the order writer never stores prints as a special order, which is
// what the writer stores for any type it does not know.
Message TitleMessage(std::string_view ord) {
    // Column 11 "1" marks a client order; anything else prints as a store order. The type code
    // sits in columns 125-126, e.g. "5 " gives a quotation.
    if (Mid(ord, 11, 1) != "1") return Message::StoreOrder;
    const std::string_view type = Mid(ord, 125, 2);
    if (type == "11") return Message::Layaway;
    if (type == "5 ") return Message::Quotation;
    if (type == "10") return Message::RmaTitle;
    if (type == "9 ") return Message::DraftOrder;
    return Message::SpecialOrder;
}

// The priority comes from column 128 and is padded to 7 characters; any other code gives an empty
// text, and nothing is printed for it.
std::string Priority(std::string_view ord) {
    const std::string_view p = Mid(ord, 128, 1);
    if (p == "1") return "Normal ";
    if (p == "2") return "RUSH   ";
    if (p == "3") return "URGENT ";
    return {};
}

class OrderLayout final : public PaidDocumentLayout {
public:
    OrderLayout(const StoredDocument& doc, const PrintoutOptions& options)
        : PaidDocumentLayout(doc, options), key_(doc.Key()) {}

    void Heading() override;
    void Totals() override;
    void Footer() override;

private:
    void Item(std::string_view line) const override;
    // The card number is always masked on the order document.
    void CardSlip(const std::string& pay) const override;

    const std::string key_;  // the order number, columns 1-7
};

void OrderLayout::Heading() {
    const std::string_view ord = header_;
    const int terminalLang = TextLanguage(gSettings);
    // The training and duplicate titles use the terminal's language; lang_ switches to the order's
    // own language only after the store header.
    if (o_.training) Title(MsgIn(Message::TrainingModeTitle, terminalLang));
    if (Duplicate()) Title(MsgIn(Message::DuplicateTitle, terminalLang));
    Header_Print();
    lang_ = DocumentLanguage(ord);
    Title(M(TitleMessage(ord)));
    Line(M(Message::Order) + key_ + gap_ + "Date:  " + DateText(ord, 12, lang_));
    Line("Terminal: " + gTerminalNumber);
    CashierLine(ord, lang_);
    SalesmanLine(ord, lang_);
    ClientBlock(ord, "Number:   ");
    More(M(Message::Delivery));
    const std::string priority = Priority(ord);
    if (!priority.empty()) More(priority);
    // Column 21 "1" means pickup from the store, and anything else prints as shipping to the
    // client; the date under it comes from column 32.
    Line(Mid(ord, 21, 1) == "1" ? M(Message::PickupFromStore) : M(Message::ShipDirectlyToClient));
    Line(Blanks(10) + DateText(ord, 32, lang_));
    Line("");
    Line(RuleText());
}

// One order line (not a kit component).
void OrderLayout::Item(std::string_view line) const {
    // The product is found by the trimmed code in line columns 19-38.
    const std::optional<std::string> product = Product_FindPlain(ColRTrim(line, 19, 20));
    if (!product) {
        Line("Product Not Found");
        return;
    }
    const std::string& p = *product;
    std::string letters;
    // The three tax flags at product columns 90-92 become T or N, e.g. "101" gives "TNT"; the wide
    // layouts print them bare, and the tax line prints them in parentheses.
    for (std::size_t k = 0; k < 3; ++k) letters += Mid(p, 90 + k, 1) == "1" ? 'T' : 'N';
    const std::string marks = "(" + letters + ")";
    const bool weighed = Mid(p, 9, 1) == "S";
    const double P = Amount(line, 57, 9).ToDouble();
    const double Q = Number(line, 39, 9);
    // The units factor: five columns in the wide layout of counted goods,
    // four everywhere else.
    const double U = Number(p, 175, wide_ && !weighed ? 5 : 4);
    // The extended amount is quantity times price over the units factor, passed through ToCents; a
    // zero factor leaves quantity times price. E.g. Q 3, P 2.50, U 2 gives 3.75.
    const double E = ToCents(U != 0 ? Q * P / U : Q * P);
    const std::string& unit = gSettings.gWeightUnit;

    // There are four layouts: wide or narrow paper, each for weighed goods (product column 9 "S")
    // or counted goods.
    if (wide_ && weighed) {
        const std::string ps = Num_Format(P, "###0.00"), es = Num_Format(E, "####0.00");
        Line(Fit(Col(p, 60, 22), 22) + " " + letters + Right(ColTrim(line, 39, 9), 6) + unit + " @" +
             Blanks(7 - Len(ps)) + "$" + ps + "/" + unit + Blanks(7 - Len(es)) + "$" + es);
    } else if (wide_) {
        Line(Fit(Col(p, 60, 26), 26) + " " + letters + Right(ColTrim(line, 39, 7), 7) +
             Right(Num_Format(P, "####0.00"), 8) + Right(Num_Format(E, "#####0.00"), 9));
    } else if (weighed) {
        const std::string ps = Num_Format(P, "####0.00"), es = Num_Format(E, "#####0.00");
        Line(Fit(Col(p, 60, 30), 30));
        Line(Right(Num_Format(Q, "#0.000"), 14) + " " + unit + " @" + Blanks(8 - Len(ps)) + "$" + ps + "/" + unit +
             Blanks(8 - Len(es)) + "$" + es);
    } else {
        // A factor of exactly 1 shows the 5-character text at product column 94; any other factor
        // shows "/" and the factor's four columns.
        const std::string first =
            Fit(Col(p, 60, 25), 25) + " " + (U == 1 ? Fit(Col(p, 94, 5), 5) : "/" + Fit(Col(p, 175, 4), 4));
        const std::string ps = Num_Format(P, "####0.00");
        // A quantity of exactly 1 prints on one line with its price; any other quantity adds a
        // line reading quantity x price = extended amount.
        if (Q == 1) {
            Line(first + Blanks(8 - Len(ps)) + "$" + ps);
        } else {
            Line(first);
            const std::string es = Num_Format(E, "####0.00");
            Line(Blanks(6) + M(Message::Qty) + Fit(Col(line, 39, 9), 9) + "x" + Blanks(8 - Len(ps)) + ps + " =" +
                 Blanks(8 - Len(es)) + "$" + es);
        }
    }
    if (gSettings.gPrintOption811) {
        // Option 811 adds the product key (column 12 in Number mode, otherwise 40) followed by the
        // tax marks.
        const std::size_t col = gSettings.gProductKeyMode.asText != ProductKey::Number ? 40 : 12;
        const std::size_t w = wide_ ? 20 : 17;
        Line(Fit(Col(p, col, w), w) + M(Message::Tax) + marks);
    }
    // Column 88 "1" adds the line's note from columns 66-86.
    if (Mid(line, 88, 1) == "1") Line(Col(line, 66, 21));
}

void OrderLayout::Totals() {
    SubtotalLines(header_, lang_);
    // The order total comes from header columns 101-109, right-aligned in 21 columns.
    Line(Blanks(7) + Fit(M(Message::TotalLabel91), 11) + Right(Amt(Amount(header_, 101, 9)), 21));
    Print_Check();
}

void OrderLayout::CardSlip(const std::string& pay) const {
    const Money amount = Amount(pay, 18, 9);
    // Language 2 prints the French labels.
    const bool french = lang_ == 2;
    // A negative amount prints as a refund.
    Line(amount < Money() ? "REFUND" : "PURCHASE");
    Line(std::string(french ? "MONTANT: " : "AMOUNT: ") + Amt(amount));
    Line(PaymentName(ColRTrim(pay, 10, 8)));
    Line(Mid(pay, 47, 1) == "1" ? "SWIPE" : "MANUAL");
    // The card number is decoded from columns 48-72, masked and fitted to 21 characters.
    More(Fit(MaskedCardNumber(Trim(DecodedField(pay, 48, 25))), 21));
    More(french ? "Expir.: " : "Expiry: ");
    Line(Fit(Trim(DecodedField(pay, 73, 10)), 10));
    Line("AUTHORIZATION: " + CardAuthorization(pay));
    Line("");
    Line(Blanks(18) + "APPROVED");
    Line("");
    Line("");
    Line("");
    SignatureBlock(wide_, CardSignatureName(pay, lang_));
    Print_Check();
}

void OrderLayout::Footer() {
    // The three note lines (columns 130-239) print only when the first of them is not all blank.
    if (!AllBlank(Col(header_, 130, 40))) {
        Line(Col(header_, 130, 40));
        Line(Col(header_, 170, 40));
        Line(Col(header_, 210, 30));
    }
    Closing_Print();
}

}  // namespace

PrintoutResult Order_Print(const StoredDocument& doc, const PrintoutOptions& options) {
    PrintoutResult off;
    // Printout_Off fills the result that is returned, without printing, when printing is off.
    if (Printout_Off("Order_Print", off)) return off;
    OrderLayout layout(doc, options);
    layout.result.status = Document_Print(layout, "Order_Print: Error detected during printout of order");
    return layout.result;
}

PrintoutResult Order_Print(std::int32_t recNo, const PrintoutOptions& options) {
    // A document printed without its lines or payments would look whole;
    // nothing printed is never reported as printed.
    StoredDocument doc;
    PrintoutResult printed;
    // When the record cannot be read with its lines and payments, the result filled by
    // StoredDocument_ReadToPrint is returned and nothing is printed.
    if (!StoredDocument_ReadToPrint(DocumentKind::Order, recNo, "Order_Print", doc, printed)) return printed;
    return Order_Print(doc, options);
}

void Order_Print(const Sale& sale) {
    if (Printer_IsOff("Order_Print")) return;
    PrintoutOptions options;
    options.duplicate = gSaleSave.gReceiptDuplicate;
    options.training = sale.State().mode == RegisterMode::Training;
    // The stored record gSaleSave.gPrintRecordNo is printed, not the sale's lines; the sale
    // supplies only the training mode.
    const PrintoutResult printed = Order_Print(gSaleSave.gPrintRecordNo, options);
    gPrint.gPrintStatus = printed.status;
    // The duplicate flag is cleared only when the printout actually showed the duplicate title.
    if (printed.duplicateShown) gSaleSave.gReceiptDuplicate = false;
}

}  // namespace tarvo
