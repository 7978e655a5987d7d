/*
 * Runs purchase entry: Purchase_Start switches the sale to a purchase and opens the vendor search,
 * and Vendor_ShowInformation shows and takes the chosen vendor, or cancels when its record is out
 * of range. Cost, price and comment are asked as prompt questions, and each added or cancelled
 * product refreshes the receipt after the totals. Purchase_Save builds the .PUR header and every
 * .PUL line before writing, then commits both; any failure closes the files and says why on the
 * message line.
 */
#include "inventory/purchases.h"

#include <array>

#include "common/fields.h"
#include "common/numbers.h"
#include "common/text_clean.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/transaction_files.h"
#include "inventory/document_files.h"
#include "kernel/forms_interface.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/modes.h"
#include "sale/product_entry.h"
#include "sale/record_fields.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

// Holds the last saved purchase's number as text, set only by a successful Purchase_Save.
PurchaseState gPurchase;

namespace {

// Prompt question numbers given to PromptInCIA_Show for cost, retail price and comment.
constexpr int kCostQuestion = 10, kPriceQuestion = 11, kCommentQuestion = 12;

void ClosePurchaseFiles() {
    gData.purchaseLines.Close();
    gData.purchases.Close();
}

// Columns are 1-based and inclusive at both ends: Col(v, 9, 48) trims the 40 characters from
// column 9.
std::string Col(std::string_view record, std::size_t from, std::size_t to) {
    return Trim(Mid(record, from, to - from + 1));
}

// The entry box is cleared before the question so the answer starts empty.
void Ask(int question, Message message) {
    MessageLine_Show(Msg(message), 0);
    Screen().SetText(kEntryBox, "");
    Prompt().PromptInCIA_Show(question);
}

// The vendor's text on the information panel.
std::string VendorText(std::string_view v) {
    const std::string nl = "\r\n";
    std::string t;
    t += Col(v, 9, 48) + nl;
    t += Col(v, 49, 88) + nl;
    t += Col(v, 89, 128) + nl;
    t += Col(v, 129, 178) + nl;
    t += "Telephone: " + Col(v, 181, 200) + nl;
    t += "Fax: " + Col(v, 201, 220) + nl;
    t += nl;
    t += "Contact: " + Col(v, 221, 245) + nl;
    t += Msg(Message::MinimumOrder) + " " + Col(v, 246, 255) + nl;
    t += Msg(Message::Comments) + " " + Col(v, 256, 355) + nl + nl;
    t += Msg(Message::TouchOrClickEnterButtonToContinue);
    return t;
}

// The purchase-cancelled notice (the message table has none).
std::string CancelledNotice() { return gSettings.gLanguage == 2 ? "Achat Annul\xE9" : "Purchase Cancelled"; }

// The money columns of a purchase line: blanks for a value not asked or 0.
std::string PriceColumn(bool asked, const Money& value) { return asked && !value.IsZero() ? value.Text() : ""; }

}  // namespace

void Purchase_Start(Sale& sale) {
    Vendor_DisplayList(sale);
    EntryBox_Reset();
}

void Vendor_DisplayList(Sale& sale) {
    // The sale becomes a purchase before the vendor search form is shown.
    sale.StartPurchase();
    Forms().SearchForm_Show(SearchFormSetup{SearchMode::Vendors, 22, {32, 13, 15, 5, 35, 2, 0, 0}, 10});
}

void Purchase_CollectInformation(Sale& sale) {
    EntryBox_Reset();
    sale.OpenEntryPage(EntryPage::Purchase);
    Forms().EntryForm_Show(sale);
}

void Vendor_ShowInformation(Sale& sale) {
    DataState& d = gData;
    Department_SetDefaultKey(sale);
    // A vendor record outside 1..gVendorCount, or a closed vendor file, cannot be read: the
    // purchase is logged and cancelled instead.
    if (d.gVendorRecNo < 1 || d.gVendorRecNo > d.gVendorCount || !d.vendors.IsOpen()) {
        ProgramLog().Write(1, "Vendor_ShowInformation: vendor record " + std::to_string(d.gVendorRecNo) +
                                  " is not in the vendor file; purchase cancelled");
        Purchase_Cancel(sale);
        return;
    }
    const std::string vendor = d.vendors.Read(d.gVendorRecNo);
    Screen().SetText(kMessageBox, VendorText(vendor));
    // The vendor code is columns 1-8 of the record; the vendor tax-exempt setting is taken with
    // it.
    sale.TakeVendor(Col(vendor, 1, 8), gSettings.gVendorTaxExempt);
    Mode_Display(sale);
    All_Hide();
    MessageWithNoEnd_Show();
    MessageLine_Show(Msg(Message::EntryInitiatedSuccessfully), 5);
    EntryBox_Reset();
}

void Purchase_PromptCost() { Ask(kCostQuestion, Message::InputProductPurchaseCost); }
void Purchase_PromptPrice() { Ask(kPriceQuestion, Message::InputProductRetailPrice); }
void Purchase_PromptComment() { Ask(kCommentQuestion, Message::InputProductComment); }

void Purchase_AddProduct(Sale& sale) {
    // Totals_Update prices the new line from its cost (unit price x quantity
    // / price units, to the cent) with the others.
    Purchase_CancelProduct(sale);
}

void Purchase_CancelProduct(Sale& sale) {
    MessageWithNoEnd_Hide();
    Receipt_Show(sale.State());
    // The totals first: the receipt shows each line's extension as they
    // settle it, from its cost, not the selling price it was added at.
    Totals_Update(sale);
    sale.ShowLines();
}

void Purchase_Cancel(Sale& sale) {
    // The document is dropped first, then the panels hidden and a new sale started; the message
    // line is cleared so only the notice shows.
    sale.CancelDocument();
    Physical_Hide();
    MessageWithNoEnd_Hide();
    Receipt_Show(sale.State());
    Sale_Start(sale);
    Screen().SetText(kMessageLine, "");
    MessageLine_Show(CancelledNotice(), 5);
}

std::optional<PurchaseRecords> PurchaseRecords_Build(const SaleState& s, std::int64_t number, std::string& problem) {
    PurchaseRecords out;
    RecordBuilder h(problem);
    h.Zero(number, 7);
    h.Raw(" 0 ");
    // 1 when the purchase is an order, 2 otherwise.
    h.Raw(s.purchaseIsOrder ? "1" : "2");
    h.Raw(gReg.gBusinessDate);
    h.Raw(s.docPriority == "1" ? "1" : "2");
    const std::string& type = s.docType;
    // Types 2 to 5 get a trailing blank to fill two columns; any other type, empty included,
    // becomes "1 ".
    h.Raw(type == "2" || type == "3" || type == "4" || type == "5" ? type + " " : std::string("1 "));
    h.Raw(s.docCancelBackOrders == "1" ? "1" : "2");
    h.Text(CashierNumberAt(gReg.gCashierIndex), 8);
    h.Text(Text_Clean(s.docDeliveryDate), 8);
    h.Text(s.purchaseVendor, 8);
    h.Text(Text_Clean(s.docCancelDate), 8);
    SaleAmounts(h, s, false);
    h.Text(std::to_string(s.itemCount), 3);
    h.Text(Text_Clean(s.docVendorOrderNo), 20);
    h.Text(Text_Clean(s.docSupplyMethod), 30);
    h.Text(Text_Clean(s.docDeliveryMethod), 20);
    h.Text(Text_Clean(s.docComment), 110);
    h.Text("", 6);
    out.header = h.Take();

    // Read once for all lines: which of cost and retail price were asked decides which money
    // columns are filled.
    const bool cost = gSettings.gAskPurchaseCost, price = gSettings.gAskPurchasePrice;
    // s.lines is 1-based; the loop stops at itemCount or kMaxSaleLines, whichever comes first.
    for (int k = 1; k <= s.itemCount && k <= kMaxSaleLines; ++k) {
        const SaleLine& line = s.lines[static_cast<std::size_t>(k)];
        const std::string n = std::to_string(k);
        RecordBuilder l(problem);
        l.Zero(number, 7);
        l.Zero(k, 3);
        l.Text(line.product, 8);
        l.Text(line.key, 20);
        l.Number(Num_Text(line.quantity), 9, "Quantity of Line " + n);
        // With the cost asked the retail price is the list price; without
        // it the one price asked is the retail price.
        l.Number(PriceColumn(price, cost ? line.listPrice : line.unitPrice), 9, "Retail Price of Line " + n);
        // Cost not asked, or a zero cost, leaves these 9 columns blank.
        l.Number(PriceColumn(cost, line.unitPrice), 9, "Cost of Line " + n);
        l.Text(line.note, 20);
        l.Raw(line.hasNote ? "1" : "0");
        l.Text("", 2);
        out.lines.push_back(l.Take());
    }
    // Every line is built even after an overflow; any overflow in header or lines fails the whole
    // build.
    if (!problem.empty()) return std::nullopt;
    return out;
}

bool Purchase_Save(Sale& sale) {
    DataState& d = gData;
    // Checked before the files are opened, so a purchase with too many lines touches no file.
    if (!DocumentLines_Fit(sale.LineCount(), "Purchase_Save", "Purchase")) return false;
    Open_Filepurchase();
    if (!d.purchases.IsOpen() || !d.purchaseLines.IsOpen()) {
        ClosePurchaseFiles();
        DocumentNotSaved("Purchase_Save", "Purchase", "Purchase Files Cannot Be Opened");
        return false;
    }
    BusinessDate_Normalise();
    // The purchase number is the next .PUR record; the lines start at their own file's next
    // record.
    const std::int64_t number = Transaction_NextRecord(d.purchases);
    std::string problem;
    std::optional<PurchaseRecords> rec = PurchaseRecords_Build(sale.State(), number, problem);
    if (!rec) {
        ClosePurchaseFiles();
        DocumentNotSaved("Purchase_Save", "Purchase", problem + " Too Large");
        return false;
    }
    std::array<DocumentPart, 2> parts{{
        {&d.purchases, ".PUR", number, {std::move(rec->header)}, 270, 0, &d.gLastPurchaseRecord},
        {&d.purchaseLines, ".PUL", Transaction_NextRecord(d.purchaseLines), std::move(rec->lines), 80, 0,
         &d.gLastPurchaseLineRecord},
    }};
    if (!Document_Commit(parts, "Purchase_Save")) {
        ClosePurchaseFiles();
        DocumentNotSaved("Purchase_Save", "Purchase", "Error Writing the Purchase Files");
        return false;
    }
    // Only after the commit, so the number and print record refer to a written purchase; the files
    // are closed before the confirmation is shown.
    gPurchase.gDocumentNumber = PadZero(std::to_string(number), 7);
    gSaleSave.gPrintRecordNo = static_cast<std::int32_t>(number);
    ClosePurchaseFiles();
    MessageLine_Show(Msg(sale.State().purchaseIsOrder ? Message::PurchaseOrderTitle : Message::PurchaseTitle) + " " +
                         gPurchase.gDocumentNumber,
                     5);
    return true;
}

}  // namespace tarvo
