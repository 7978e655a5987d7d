// The sale's operations of the Sales page, the Mode page and the start of a
// sale: the client, the per-sale state a new sale starts from, the register
// modes and the entry form's pages, the keys of the Sales page, the totals
// taken, and the receipt's view of the sale.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "kernel/register_context.h"
#include "kernel/sale_observer.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"

namespace tarvo {

namespace {

// Payment slots 1 through this count are cleared for a new sale; slot 0 is left alone, as payments
// are counted from 1.
constexpr int kTenderSlots = 10;

}  // namespace

// ---- the client ---------------------------------------------------------------------

void Sale::TakeClient(const Client& client) {
    // Copies every client field into the sale except saleClientId, which only AttachClient sets,
    // to the client's code.
    SaleState& s = state_;
    s.clientCode = client.code;
    s.clientNumber = client.number;
    s.clientName = client.name;
    s.clientAddress = client.address;
    s.clientPhone = client.phone;
    s.clientExtra = client.extra;
    s.clientDiscount = client.discount;
    s.clientPriceLevel = client.priceLevel;
    s.clientAccountType = client.accountType;
}

void Sale::AttachClient(const Client& client) {
    TakeClient(client);
    state_.saleClientId = client.code;
}

// Leaves no client: every text field empty, discount 0 and price level 1, the same level
// StartAfresh gives a new sale.
void Sale::ClearClient() {
    SaleState& s = state_;
    s.clientCode.clear();
    s.saleClientId.clear();
    s.clientName.clear();
    s.clientAddress.clear();
    s.clientPhone.clear();
    s.clientExtra.clear();
    s.clientNumber.clear();
    s.clientAccountType.clear();
    s.clientDiscount = 0;
    s.clientPriceLevel = 1;
}

// ---- the start of a sale ------------------------------------------------------------

void Sale::ResetCounters() {
    // itemCount is zeroed before the Rewound event is raised, so an observer reading the sale
    // through *this finds it empty; the tax defaults are set last.
    SaleState& s = state_;
    s.paid = Money();
    s.paymentCount = 0;
    s.tenderLinesAdded = false;
    s.change = Money();
    s.saleDiscount = Money();
    s.itemCount = 0;
    SaleEvents().Sale_LinesMoved(*this, LinesMoved::Rewound, 0);
    Tax_SetDefaults(s);
}

void Sale::StartAfresh(const std::string& businessDate) {
    SaleState& s = state_;
    s.caseLetter.clear();
    s.scaleRequestCount = -1;
    s.cardInSale = false;
    s.saleReference.clear();
    // Nothing of a back-office document carries into the next sale.
    s.fetchedDocNumber.clear();
    s.serverDocNumber.clear();
    s.serverDocClosed = false;
    s.importedFile.clear();
    // The order documents of the sale start from the store's defaults.
    s.docDeliveryDate = businessDate;
    s.docPriority = "1";
    s.docType = gSettings.gOrderTypeDefault;
    s.docComment.clear();
    s.docCancelBackOrders = "1";
    s.docSupplyMethod = gSettings.gOrderFieldDefaultB;    // setting 156
    s.docDeliveryMethod = gSettings.gOrderFieldDefaultA;  // setting 155
    s.clientPriceLevel = 1;
    s.returnMode = false;
    s.exchangeMode = false;
    s.exchangeStarted = false;
}

// Clears every line slot from 1 to the end, not only up to itemCount, and payment slots 1 to 10;
// the line and payment counts themselves are left to ResetCounters.
void Sale::ClearLinesAndTenders() {
    SaleState& s = state_;
    s.searchKind = EntryPage::None;
    s.salesmanIndex = 0;
    std::fill(s.lines.begin() + 1, s.lines.end(), SaleLine{});
    for (int i = 1; i <= kTenderSlots; ++i) s.payments[static_cast<std::size_t>(i)] = SalePayment{};
}

// Only the count goes to zero; the line slots keep their contents until ClearLinesAndTenders
// clears them.
void Sale::DropLines() { state_.itemCount = 0; }

// ---- the modes and the entry form's pages -------------------------------------------

void Sale::EnterMode(RegisterMode mode) { state_.mode = mode; }

void Sale::EndStockCount(RegisterMode mode) {
    state_.stockCount = false;
    state_.mode = mode;
}

void Sale::EnterPurchase(bool purchaseOrder) {
    state_.purchaseIsOrder = purchaseOrder;
    state_.mode = RegisterMode::Purchase;
}

void Sale::ChooseAdjustment(std::int16_t direction) { state_.adjustmentDirection = direction; }

void Sale::OpenOrderPage(const std::string& kind) {
    SaleState& s = state_;
    // The tax exemptions and order kind are snapshotted, marked pending, before they change, so
    // CloseOrderPage can undo the page. From kind "1" with no exemptions, opening with "2" sets
    // taxExempt[1..3] true; closing unsaved restores false and "1".
    s.orderKeyBefore = SaleState::OrderKeyBefore{true, s.taxExempt, s.orderKind};
    s.searchKind = EntryPage::Order;
    s.orderKind = kind;
    if (s.orderKind == "2") s.taxExempt[1] = s.taxExempt[2] = s.taxExempt[3] = true;
}

void Sale::CloseOrderPage(bool saved) {
    SaleState& s = state_;
    // Restores only when a snapshot is pending and the page was not saved; the snapshot is cleared
    // either way, so a second close restores nothing.
    if (s.orderKeyBefore.pending && !saved) {
        s.taxExempt = s.orderKeyBefore.taxExempt;
        s.orderKind = s.orderKeyBefore.orderKind;
    }
    s.orderKeyBefore = SaleState::OrderKeyBefore{};
    s.searchKind = EntryPage::None;
}

// The price and stock searches exclude each other: turning one on turns the other off, while
// turning one off leaves the other as it was.
bool Sale::TogglePriceSearch() {
    SaleState& s = state_;
    s.priceSearch = !s.priceSearch;
    if (s.priceSearch) s.stockSearch = false;
    return s.priceSearch;
}

bool Sale::ToggleStockSearch() {
    SaleState& s = state_;
    s.stockSearch = !s.stockSearch;
    if (s.stockSearch) s.priceSearch = false;
    return s.stockSearch;
}

void Sale::ClearOnlineProduct() { state_.onlineProduct.clear(); }

// ---- the keys of the Sales page -----------------------------------------------------

std::optional<std::size_t> Sale::NextCaseLetter(const std::array<std::string, 4>& labels) {
    // An empty or unknown letter steps to "a", "a" to "b" and so on, and "d" has none after it.
    // The step is taken only when the next index's label is not empty; otherwise the letter is
    // cleared. From "b" with labels[2] set, the letter becomes "c" and 2 is returned.
    const std::string& current = state_.caseLetter;
    std::optional<std::size_t> next;  // 0..3 for "a".."d"
    if (current == "a")
        next = 1;
    else if (current == "b")
        next = 2;
    else if (current == "c")
        next = 3;
    else if (current != "d")
        next = 0;
    if (next && !labels[*next].empty()) {
        state_.caseLetter = std::string(1, static_cast<char>('a' + *next));
        return next;
    }
    state_.caseLetter.clear();
    return std::nullopt;
}

void Sale::TakeReference(const std::string& reference) { state_.saleReference = reference; }

void Sale::TakeTotals(const SaleTotalsResult& r) {
    SaleState& s = state_;
    // The clamp keeps the loop inside 1..kMaxSaleLines even when itemCount is negative or too
    // large.
    const int n = std::clamp<int>(s.itemCount, 0, kMaxSaleLines);
    for (int i = 1; i <= n; ++i) {
        SaleLine& line = s.lines[static_cast<std::size_t>(i)];
        // A line with priceUnits 0 is stored as 1 here, the same divisor DiscountEveryLine uses
        // for it.
        if (line.priceUnits == 0) line.priceUnits = 1;
        line.extension = r.extension[static_cast<std::size_t>(i)];
    }
    // balanceDue is cleared before the change is refreshed, so the totals sent below carry
    // whatever RefreshChange leaves, or zero when Total_ChangeFollows is false.
    s.balanceDue = Money();
    s.subtotal = r.subtotal;
    s.tax1 = r.tax1;
    s.tax2 = r.tax2;
    s.tax3 = r.tax3;
    s.total = r.total;
    if (Total_ChangeFollows(s)) RefreshChange();

    SaleTotals totals;
    totals.subtotal = s.subtotal;
    totals.saleDiscount = s.saleDiscount;
    totals.tax1 = s.tax1;
    totals.tax2 = s.tax2;
    totals.tax3 = s.tax3;
    totals.total = s.total;
    totals.balanceDue = s.balanceDue;
    totals.lineCount = s.itemCount;
    if (s.itemCount >= 1 && s.itemCount <= kMaxSaleLines) {
        const SaleLine& newest = s.lines[static_cast<std::size_t>(s.itemCount)];
        totals.newest = {newest.description, newest.quantity, newest.extension};
    }

    // The register shows its own sale's totals (RegisterSaleObserver).
    SaleEvents().Sale_TotalsChanged(*this, totals);
}

// Reprices every line into a planned change and checks its totals before applying anything. A 15
// percent discount on 10.00 gives 10.00 * 85 / 100 = 8.50; with quantity 3 and priceUnits 0, taken
// as 1, the extension is 25.50.
bool Sale::DiscountEveryLine(double discount) {
    const int count = std::clamp(LineCount(), 0, kMaxSaleLines);
    SaleChange change = Plan();
    for (int k = 1; k <= count; ++k) {
        SaleLine line = Line(k);
        const std::string oldPrice = "$" + line.unitPrice.TextDisplay();
        const std::optional<Money> price = Money::FromDouble(line.unitPrice.ToDouble() * (100 - discount) / 100);
        // An amount Money cannot hold ends the whole discount with no line changed.
        if (!price) return false;
        line.unitPrice = CentRound(*price);
        const double units = line.priceUnits == 0 ? 1 : line.priceUnits;
        const std::optional<Money> extension = Money::FromDouble(line.unitPrice.ToDouble() * line.quantity / units);
        if (!extension) return false;
        line.extension = CentRound(*extension);
        line.note = Msg(Message::DsctPercent) + " " + Num_Text(discount) + " (" + oldPrice + ")";
        line.hasNote = true;
        change.lines.emplace_back(k, std::move(line));
    }
    // TotalsWith figures the totals as if the change were applied; only when they can be figured
    // is it applied.
    const std::optional<SaleTotalsResult> totals = TotalsWith(change);
    if (!totals) {
        // The lines and the totals stay as they were.
        ShowLines();
        return false;
    }
    Apply(std::move(change));
    ShowLines();
    // TakeTotals then writes each line's extension from the totals result over the one computed
    // above.
    TakeTotals(*totals);
    return true;
}

// ---- the scale ----------------------------------------------------------------------

Sale::ScaleWait Sale::EndScaleWait() {
    SaleState& s = state_;
    // No scale product means no request waits. A scaleRequestCount below itemCount, such as 4 with
    // 5 lines, gives LineAdded and leaves the request open; otherwise the request ends, which also
    // sets a zero quantity back to 1.
    if (s.scaleProductRecNo == 0) return ScaleWait::NonePending;
    if (s.scaleRequestCount < s.itemCount) return ScaleWait::LineAdded;
    EndScaleRequest();
    return ScaleWait::TimedOut;
}

// ---- the view -----------------------------------------------------------------------

void Sale::StartCount() { state_.stockCount = true; }
// Sets the same flags as Mode_PriceChange_Activate does for a sale state: counting stock, with no
// product chosen for the change.
void Sale::StartPriceChange() {
    state_.stockCount = true;
    state_.onlineProduct.clear();
}

}  // namespace tarvo
