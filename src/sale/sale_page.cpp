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
#include "data/sale_state.h"
#include "kernel/register_context.h"
#include "kernel/sale_observer.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_start.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

constexpr int kTenderSlots = 10;

}  // namespace

// ---- the client ---------------------------------------------------------------------

void Sale::TakeClient(const Client& client) {
    SaleState& s = state_;
    s.gClientCode = client.code;
    s.gClientNumber = client.number;
    s.gClientName = client.name;
    s.gClientAddress = client.address;
    s.gClientPhone = client.phone;
    s.gClientExtra = client.extra;
    s.gClientDiscount = client.discount;
    s.gClientPriceLevel = client.priceLevel;
    s.gClientAccountType = client.accountType;
}

void Sale::AttachClient(const Client& client) {
    TakeClient(client);
    state_.gSaleClientId = client.code;
}

void Sale::ClearClient() {
    SaleState& s = state_;
    s.gClientCode.clear();
    s.gSaleClientId.clear();
    s.gClientName.clear();
    s.gClientAddress.clear();
    s.gClientPhone.clear();
    s.gClientExtra.clear();
    s.gClientNumber.clear();
    s.gClientAccountType.clear();
    s.gClientDiscount = 0;
    s.gClientPriceLevel = 1;
}

// ---- the start of a sale ------------------------------------------------------------

void Sale::ResetCounters() {
    SaleState& s = state_;
    s.gPaid = Money();
    s.gPaymentCount = 0;
    s.gTenderLinesAdded = false;
    s.gChange = Money();
    s.gSaleDiscount = Money();
    s.gItemCount = 0;
    if (ReceiptView* view = View()) Receipt_Rewind(*view);
    Tax_SetDefaults(s);
}

void Sale::StartAfresh(const std::string& businessDate) {
    SaleState& s = state_;
    s.gCaseLetter.clear();
    s.gScaleRequestCount = -1;
    s.gCardInSale = false;
    s.gSaleReference.clear();
    // Nothing of a back-office document carries into the next sale.
    s.gFetchedDocNumber.clear();
    s.gServerDocNumber.clear();
    s.gServerDocClosed = false;
    s.gImportedFile.clear();
    // The order documents of the sale start from the store's defaults.
    s.gDocDeliveryDate = businessDate;
    s.gDocPriority = "1";
    s.gDocType = gSettings.gOrderTypeDefault;
    s.gDocComment.clear();
    s.gDocCancelBackOrders = "1";
    s.gDocSupplyMethod = gSettings.gOrderFieldDefaultB;    // setting 156
    s.gDocDeliveryMethod = gSettings.gOrderFieldDefaultA;  // setting 155
    s.gClientPriceLevel = 1;
    s.gReturnMode = false;
    s.gExchangeMode = false;
    s.gExchangeStarted = false;
}

void Sale::ClearLinesAndTenders() {
    SaleState& s = state_;
    s.gSearchKind = EntryPage::None;
    s.gSalesmanIndex = 0;
    std::fill(s.gLines.begin() + 1, s.gLines.end(), SaleLine{});
    for (int i = 1; i <= kTenderSlots; ++i) s.gPayments[static_cast<std::size_t>(i)] = SalePayment{};
}

void Sale::DropLines() { state_.gItemCount = 0; }

// ---- the modes and the entry form's pages -------------------------------------------

void Sale::EnterMode(RegisterMode mode) { state_.gMode = mode; }

void Sale::EndStockCount(RegisterMode mode) {
    state_.gStockCount = false;
    state_.gMode = mode;
}

void Sale::EnterPurchase(bool purchaseOrder) {
    state_.gPurchaseIsOrder = purchaseOrder;
    state_.gMode = RegisterMode::Purchase;
}

void Sale::ChooseAdjustment(std::int16_t direction) { state_.gAdjustmentDirection = direction; }

void Sale::OpenOrderPage(const std::string& kind) {
    SaleState& s = state_;
    s.gOrderKeyBefore = SaleState::OrderKeyBefore{true, s.gTaxExempt, s.gOrderKind};
    s.gSearchKind = EntryPage::Order;
    s.gOrderKind = kind;
    if (s.gOrderKind == "2") s.gTaxExempt[1] = s.gTaxExempt[2] = s.gTaxExempt[3] = true;
}

void Sale::CloseOrderPage(bool saved) {
    SaleState& s = state_;
    if (s.gOrderKeyBefore.pending && !saved) {
        s.gTaxExempt = s.gOrderKeyBefore.taxExempt;
        s.gOrderKind = s.gOrderKeyBefore.orderKind;
    }
    s.gOrderKeyBefore = SaleState::OrderKeyBefore{};
    s.gSearchKind = EntryPage::None;
}

bool Sale::TogglePriceSearch() {
    SaleState& s = state_;
    s.gPriceSearch = !s.gPriceSearch;
    if (s.gPriceSearch) s.gStockSearch = false;
    return s.gPriceSearch;
}

bool Sale::ToggleStockSearch() {
    SaleState& s = state_;
    s.gStockSearch = !s.gStockSearch;
    if (s.gStockSearch) s.gPriceSearch = false;
    return s.gStockSearch;
}

void Sale::ClearOnlineProduct() { state_.gOnlineProduct.clear(); }

// ---- the keys of the Sales page -----------------------------------------------------

std::optional<std::size_t> Sale::NextCaseLetter(const std::array<std::string, 4>& labels) {
    const std::string& current = state_.gCaseLetter;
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
        state_.gCaseLetter = std::string(1, static_cast<char>('a' + *next));
        return next;
    }
    state_.gCaseLetter.clear();
    return std::nullopt;
}

void Sale::TakeReference(const std::string& reference) { state_.gSaleReference = reference; }

void Sale::TakeTotals(const SaleTotalsResult& r) {
    SaleState& s = state_;
    const int n = std::clamp<int>(s.gItemCount, 0, kMaxSaleLines);
    for (int i = 1; i <= n; ++i) {
        SaleLine& line = s.gLines[static_cast<std::size_t>(i)];
        if (line.priceUnits == 0) line.priceUnits = 1;
        line.extension = r.extension[static_cast<std::size_t>(i)];
    }
    s.gBalanceDue = Money();
    s.gSubtotal = r.subtotal;
    s.gTax1 = r.tax1;
    s.gTax2 = r.tax2;
    s.gTax3 = r.tax3;
    s.gTotal = r.total;
    if (Total_ChangeFollows(s)) RefreshChange();

    SaleTotals totals;
    totals.subtotal = s.gSubtotal;
    totals.saleDiscount = s.gSaleDiscount;
    totals.tax1 = s.gTax1;
    totals.tax2 = s.gTax2;
    totals.tax3 = s.gTax3;
    totals.total = s.gTotal;
    totals.balanceDue = s.gBalanceDue;
    totals.lineCount = s.gItemCount;
    if (s.gItemCount >= 1 && s.gItemCount <= kMaxSaleLines) {
        const SaleLine& newest = s.gLines[static_cast<std::size_t>(s.gItemCount)];
        totals.newest = {newest.description, newest.quantity, newest.extension};
    }

    // The register shows its own sale's totals (RegisterSaleObserver).
    SaleEvents().Sale_TotalsChanged(*this, totals);
}

bool Sale::DiscountEveryLine(double discount) {
    const int count = std::clamp(LineCount(), 0, kMaxSaleLines);
    SaleChange change = Plan();
    for (int k = 1; k <= count; ++k) {
        SaleLine line = Line(k);
        const std::string oldPrice = "$" + line.unitPrice.TextDisplay();
        const std::optional<Money> price = Money::FromDouble(line.unitPrice.ToDouble() * (100 - discount) / 100);
        if (!price) {
            CIATime(Msg(Message::InvalidEntry), 5);
            return false;
        }
        line.unitPrice = CentRound(*price);
        const double units = line.priceUnits == 0 ? 1 : line.priceUnits;
        const std::optional<Money> extension = Money::FromDouble(line.unitPrice.ToDouble() * line.quantity / units);
        if (!extension) {
            CIATime(Msg(Message::InvalidEntry), 5);
            return false;
        }
        line.extension = CentRound(*extension);
        line.note = Msg(Message::DsctPercent) + " " + Num_Text(discount) + " (" + oldPrice + ")";
        line.hasNote = true;
        change.lines.emplace_back(k, std::move(line));
    }
    const std::optional<SaleTotalsResult> totals = TotalsWith(change);
    if (!totals) {
        // The lines and the totals stay as they were.
        CIATime(Msg(Message::InvalidEntry), 5);
        ShowLines();
        return false;
    }
    Apply(std::move(change));
    ShowLines();
    TakeTotals(*totals);
    return true;
}

// ---- the scale ----------------------------------------------------------------------

Sale::ScaleWait Sale::EndScaleWait() {
    SaleState& s = state_;
    if (s.gScaleProductRecNo == 0) return ScaleWait::NonePending;
    if (s.gScaleRequestCount < s.gItemCount) return ScaleWait::LineAdded;
    EndScaleRequest();
    return ScaleWait::TimedOut;
}

// ---- the view -----------------------------------------------------------------------

void Sale::ShowCountPanel() { Physical_Activate(state_); }
void Sale::ShowPriceChangePanel() { Mode_PriceChange_Activate(state_); }

}  // namespace tarvo
