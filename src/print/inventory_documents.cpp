/*
 * Prints a saved purchase or stock adjustment. Document bundles the stored record with its text
 * language and paper width, and each of the two DocumentLayout classes draws heading, lines, rule
 * and totals for Document_Print, given a failure log line. The record-number entry points read the
 * record through PrintStored before printing. The no-argument reprints take
 * gSaleSave.gPrintRecordNo and keep the status in gPrint.gPrintStatus. A purchase's language
 * changes inside Heading, when its vendor is read, so only text fetched after that point follows
 * the vendor.
 */
#include "print/inventory_documents.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "data/transaction_files.h"
#include "print/document_parts.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/stored_document.h"
#include "sale/sale_save.h"

namespace tarvo {
namespace {

using namespace print_text;

// What the purchase and adjustment parts share: the document, its language
// and the paper.
struct Document {
    // The language starts as the terminal's; the width is 54 columns on wide paper and 40
    // otherwise.
    explicit Document(const StoredDocument& doc)
        : stored(doc),
          lang(TextLanguage(gSettings)),
          wide(gSettings.gWidePaper == 1),
          width(wide ? 54 : 40),
          head(doc.header) {}
    // Both stored and head refer into the caller's StoredDocument, so that document must outlive
    // this object and any layout holding it.
    const StoredDocument& stored;
    int lang = 1;
    bool wide = false;
    std::size_t width = 40;
    const std::string& head;  // the header record

    // Looked up on each call with the current lang, so a language changed later takes effect from
    // the next call.
    const std::string& M(Message k) const { return MessageText(gConstants.tables, k, lang); }
    std::string Rule() const { return std::string(width, '-'); }
};

// A fixed-width field of a record, blank-padded when the record is short.
std::string Field(std::string_view rec, std::size_t col, std::size_t width) { return Fit(Mid(rec, col, width), width); }

// The cashier of the document (whatever the receipt setting), when found.
void DocumentCashier(const Document& d, std::string_view rec, std::size_t col) {
    // The cashier number is in columns col..col+7, trimmed; an unknown cashier prints no line.
    if (const auto k = Cashier_FindByNumber(ColTrim(rec, col, 8)))
        Line(d.M(Message::Cashier) + gData.CashierTable[static_cast<std::size_t>(*k)].CashierName);
}

// The product of a document line by its key (columns 19-38).
std::optional<std::string> LineProduct(std::string_view line) { return Product_FindPlain(ColRTrim(line, 19, 20)); }

// ---------------------------------------------------------------- purchase

// The vendor of the purchase: its record ("" when unknown) and the document
// language (French for vendor language 2, English for any other value, the
// terminal language when the vendor is unknown).
std::string PurchaseVendor(Document& d) {
    // The vendor number is in header columns 40-47.
    const std::optional<std::int32_t> vendor = Vendor_Find(Col(d.head, 40, 8));
    if (!vendor) {
        // Resets the language to the terminal's, so an unknown vendor never leaves a French
        // setting behind.
        d.lang = TextLanguage(gSettings);
        return "";
    }
    std::string v = gData.vendors.Read(*vendor);
    // The language is a number in a two-column field: " 2", "2 " and "02" alike.
    d.lang = Number(v, 179, 2) == 2.0 ? 2 : 1;
    return v;
}

void VendorBlock(const Document& d, std::string_view v) {
    const std::string& label = d.M(Message::Vendor);
    const std::size_t w = d.wide ? 40 : 30;
    // The name comes from column 9; the address lines below it are indented by the label's length
    // and left out when blank.
    Line(label + Field(v, 9, w));
    // The third address line is 45 columns wide on wide paper, while the first two take 40.
    for (const std::string& a : {Field(v, 49, w), Field(v, 89, w), Field(v, 129, d.wide ? 45 : 30)})
        if (!AllBlank(a)) Line(Blanks(Len(label)) + a);
    const std::string tel = Field(v, 181, 20), fax = Field(v, 201, 20);
    if (!AllBlank(tel)) Line("Telephone: " + tel);
    if (!AllBlank(fax)) Line("Fax:       " + fax);
}

// The code is header column 21; any other value, including a blank, prints "Unknown".
std::string PurchaseType(std::string_view code) {
    if (code == "1") return "Regular";
    if (code == "2") return "Future";
    if (code == "3") return "Ship Complete";
    if (code == "4") return "Ship Direct";
    if (code == "5") return "Request for Quote";
    return "Unknown";
}

void OrderBlock(const Document& d) {
    const std::string_view h = d.head;
    const std::string orderRef = Field(h, 113, 20), contact = Field(h, 133, d.wide ? 30 : 20),
                      reference = Field(h, 163, 20);
    if (!AllBlank(orderRef)) Line(d.M(Message::OrderRefNo) + orderRef);
    if (!AllBlank(contact)) Line(d.M(Message::NameOfContact) + contact);
    if (!AllBlank(reference)) Line(d.M(Message::ReferenceNumber) + reference);
    // Dates print only when their eight columns are not blank, formatted in the document's
    // language.
    if (!AllBlank(Mid(h, 32, 8))) Line(d.M(Message::DeliveryDate) + DateText(h, 32, d.lang));
    if (!AllBlank(Mid(h, 48, 8))) Line(d.M(Message::CancelationDate) + DateText(h, 48, d.lang));
    const bool french = d.lang != 1;
    // Only "1" in column 23 means no back orders; any other value, a blank included, prints Yes.
    const char* backOrder = Mid(h, 23, 1) == "1" ? (french ? "Non" : "No") : (french ? "Oui" : "Yes");
    Line(d.M(Message::AllowBackOrder) + backOrder);
    // Column 20 equal to "2" prints New; every other value prints Draft.
    Line(d.M(Message::Status) + (Mid(h, 20, 1) == "2" ? "New" : "Draft"));
    Line(d.M(Message::Type) + PurchaseType(Mid(h, 21, 1)));
}

void PurchaseLines(const Document& d) {
    // With no lines found, even the column heading is left out.
    if (!d.stored.linesFound) return;
    Line(d.M(Message::DescriptionQuantityPrice));
    for (const std::string_view line : d.stored.lines) {
        const std::optional<std::string> product = LineProduct(line);
        // A line whose product is missing prints a placeholder and skips its quantity, price and
        // note.
        if (!product) {
            Line("Product Not Found");
            Print_Check();
            continue;
        }
        const std::string& p = *product;
        // The price is in line columns 57-65; a zero price leaves the price column off that line.
        const Money price = Amount(line, 57, 9);
        Line(Field(p, 60, 25) + Field(line, 39, 7) + (price != Money() ? Right(price.Format("####0.00"), 8) : ""));
        // The second line comes from product column 40 unless the key mode is Number, in which
        // case it comes from column 12.
        if (gSettings.gPrintOption811)
            Line(Field(p, gSettings.gProductKeyMode.asText != ProductKey::Number ? 40 : 12, 20));
        // The note in columns 66-85 prints only when column 86 is "1".
        if (Mid(line, 86, 1) == "1") Line(Field(line, 66, 20));
        Print_Check();
    }
}

// Subtotal, discount and the stored taxes (the same columns as a sale),
// then the total.
void PurchaseTotals(const Document& d) {
    SubtotalLines(d.head, d.lang);
    // The total is in header columns 101-109.
    Line(Blanks(7) + Fit(d.M(Message::TotalLabel91), 11) + Right(Amt(Amount(d.head, 101, 9)), 21));
}

class PurchaseLayout final : public DocumentLayout {
public:
    explicit PurchaseLayout(const StoredDocument& doc) : d_(doc) {}
    void Heading() override {
        const std::string_view h = d_.head;
        Header_Print();
        // Must run before the title so that the title and everything after it use the vendor's
        // language.
        const std::string vendor = PurchaseVendor(d_);
        const bool order = Mid(h, 11, 1) == "1";
        // A negative total takes the credit-request title first, whatever the order flag in column
        // 11 says.
        Title(Amount(h, 101, 9) < Money() ? d_.M(Message::RequestForCreditTitle)
              : order                     ? d_.M(Message::PurchaseOrderTitle)
                                          : d_.M(Message::PurchaseTitle));
        Line("");
        // The number is the terminal number, a blank, then header columns 1-7.
        Line(d_.M(Message::DocumentNumber) + gTerminalNumber + " " + Col(h, 1, 7));
        Line("Date:     " + DateText(h, 12, d_.lang));
        DocumentCashier(d_, h, 24);
        if (!vendor.empty()) VendorBlock(d_, vendor);
        if (order) OrderBlock(d_);
        Line(d_.Rule());
    }
    void Lines() override { PurchaseLines(d_); }
    void Rule() override { Line(d_.Rule()); }
    void Totals() override {
        // Totals are printed only when the register asks for purchase costs.
        if (gSettings.gAskPurchaseCost) PurchaseTotals(d_);
    }
    void Payments() override {}  // a purchase keeps no payments
    void Footer() override {}

private:
    Document d_;
};

// -------------------------------------------------------------- adjustment

std::string ReasonText(std::string_view code) {
    // Codes "1" to "9" index entries 0 to 8; for example " 4" trims to "4" and gives "Physical
    // Count".
    static const char* const kReasons[] = {
        "Breakage", "Damaged", "Expired", "Physical Count", "Samples to Clients", "Samples to Salesmen",
        "Shortage", "Theft",   "Other"};
    // The single-digit check keeps the index inside the nine entries; "10", a blank or a letter
    // print "Unknown".
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '9') return kReasons[code[0] - '1'];
    return "Unknown";
}

void AdjustmentLines(const Document& d) {
    for (const std::string_view line : d.stored.lines) {
        // The quantity is in line columns 39-46.
        if (const std::optional<std::string> product = LineProduct(line))
            Line(Field(*product, 60, 30) + Field(line, 39, 8));
        else
            Line("Product Not Found");
        // The line note in columns 47-76 prints even for a missing product, when it is not blank.
        const std::string note = Field(line, 47, 30);
        if (!AllBlank(note)) Line(note);
        Print_Check();
    }
}

class AdjustmentLayout final : public DocumentLayout {
public:
    explicit AdjustmentLayout(const StoredDocument& doc) : d_(doc) {}
    void Heading() override {
        const std::string_view h = d_.head;
        Header_Print();
        Title(d_.M(Message::InventoryAdjustmentTitle));
        Line(d_.M(Message::DocumentNumber) + gTerminalNumber + " " + Col(h, 1, 7));
        Line("Date:     " + DateText(h, 10, d_.lang));
        // Hours are in header columns 18-19 and minutes in 20-21.
        Line(d_.M(Message::Time) + Blanks(3) + Col(h, 18, 2) + ":" + Col(h, 20, 2));
        DocumentCashier(d_, h, 22);
        // A manager line prints only when columns 30-37 are not blank and the manager is found.
        if (const std::string manager = ColTrim(h, 30, 8); !manager.empty()) {
            if (const auto k = Manager_FindByNumber(manager))
                Line(d_.M(Message::Manager) + gData.ManagerTable[static_cast<std::size_t>(*k)].ManagerName);
        }
        Line(d_.M(Message::Reason) + ReasonText(ColTrim(h, 38, 2)));
        // The comment in columns 49-88 prints even when it is blank.
        Line(Field(h, 49, 40));
        Line("");
        Line(d_.M(Message::DescriptionQuantity));
        Line(d_.Rule());
    }
    void Lines() override { AdjustmentLines(d_); }
    void Rule() override { Line(d_.Rule()); }
    // The total is in header columns 40-48, just after the two-column reason.
    void Totals() override { Line(Blanks(15) + "Total: " + "$" + Right(Amt(Amount(d_.head, 40, 9)), 12)); }
    void Payments() override {}  // an adjustment keeps no payments
    void Footer() override {}

private:
    Document d_;
};

// Passed to Document_Print, which logs it when the printout fails.
const char* const kPurchaseFailLog = "Print_Recipt: HandlerReceipt, Error detected during printout of receipt";
const char* const kAdjustmentFailLog = "Adjustment_Print: HandlerReceipt, Error detected during printout of receipt";

}  // namespace

PrintStatus Purchase_Print(const StoredDocument& doc) {
    PrintoutResult off;
    // Printing switched off returns its status before any layout is built.
    if (Printout_Off("Purchase_Print", off)) return off.status;
    PurchaseLayout layout(doc);
    return Document_Print(layout, kPurchaseFailLog);
}

PrintStatus Adjustment_Print(const StoredDocument& doc) {
    PrintoutResult off;
    if (Printout_Off("Adjustment_Print", off)) return off.status;
    AdjustmentLayout layout(doc);
    return Document_Print(layout, kAdjustmentFailLog);
}

namespace {

// Document `recNo` of `kind` read and printed by `print`. One that cannot be
// read prints nothing, with a log line and status 2.
PrintStatus PrintStored(DocumentKind kind, std::int32_t recNo, const char* who,
                        PrintStatus (*print)(const StoredDocument&)) {
    StoredDocument doc;
    PrintoutResult printed;
    // A record that cannot be read returns the status set by the read, and nothing is printed.
    if (!StoredDocument_ReadToPrint(kind, recNo, who, doc, printed)) return printed.status;
    return print(doc);
}

}  // namespace

PrintStatus Purchase_Print(std::int32_t recNo) {
    // The function-pointer type selects the overload taking a StoredDocument.
    return PrintStored(DocumentKind::Purchase, recNo, "Purchase_Print", Purchase_Print);
}

PrintStatus Adjustment_Print(std::int32_t recNo) {
    return PrintStored(DocumentKind::Adjustment, recNo, "Adjustment_Print", Adjustment_Print);
}

void Purchase_Print() {
    // With the printer off, gPrint.gPrintStatus is left as Printer_IsOff set it.
    if (Printer_IsOff("Purchase_Print")) return;
    gPrint.gPrintStatus = Purchase_Print(gSaleSave.gPrintRecordNo);
}

void Adjustment_Print() {
    if (Printer_IsOff("Adjustment_Print")) return;
    gPrint.gPrintStatus = Adjustment_Print(gSaleSave.gPrintRecordNo);
}

}  // namespace tarvo
