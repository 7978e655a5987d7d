// The sale's lines changed after they were added, and the cashier's pending
// entry for the next line (quantity, case letter, department key, the void,
// return and exchange modes).
#include <algorithm>
#include <cstddef>
#include <utility>

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// Line n of `s` when it is in use, else none.
SaleLine* LineInUse(SaleState& s, int n) {
    if (n < 1 || n > s.gItemCount || n > kMaxSaleLines) return nullptr;
    return &s.gLines[static_cast<std::size_t>(n)];
}

}  // namespace

bool Sale::RemoveLine(int n) {
    SaleState& s = state_;
    if (!LineInUse(s, n)) return false;
    for (int i = n; i < s.gItemCount; ++i) {
        // Every field moves up but the position in a fetched order, which
        // stays with its slot.
        SaleLine& line = s.gLines[static_cast<std::size_t>(i)];
        const std::int16_t slot = line.sourceIndex;
        line = s.gLines[static_cast<std::size_t>(i + 1)];
        line.sourceIndex = slot;
    }
    --s.gItemCount;
    if (ReceiptView* view = View()) Receipt_LinesRemoved(*view, s.gItemCount);
    return true;
}

bool Sale::DropNewestLine() {
    SaleLine* line = LineInUse(state_, state_.gItemCount);
    if (!line) return false;
    *line = SaleLine{};
    --state_.gItemCount;
    return true;
}

bool Sale::SetLineQuantity(int n, double quantity) {
    SaleLine* line = LineInUse(state_, n);
    if (!line) return false;
    line->quantity = quantity;
    return true;
}

bool Sale::SetLineNote(int n, std::optional<std::string> note) {
    SaleLine* line = LineInUse(state_, n);
    if (!line) return false;
    line->hasNote = note.has_value();
    line->note = note ? std::move(*note) : std::string();
    return true;
}

bool Sale::PriceNewestLine(std::optional<Money> unitPrice, std::optional<Money> listPrice) {
    SaleLine* line = LineInUse(state_, state_.gItemCount);
    if (!line) return false;
    if (unitPrice) line->unitPrice = *unitPrice;
    if (listPrice) line->listPrice = *listPrice;
    return true;
}

ReceiptView* Sale::View() const { return Reg().sale.get() == this ? &Reg().receipt : nullptr; }

int Sale::HighlightedLine() const {
    const ReceiptView* view = View();
    const int n = view ? view->selectedLine : 0;
    return n >= 1 && n <= LineCount() ? n : 0;
}

void Sale::ShowLines() {
    if (ReceiptView* view = View()) Receipt_Display(*view, state_);
}

void Sale::TakeQuantity(double quantity) { state_.gQuantity = quantity; }

std::string Sale::UseCaseLetter(const std::string& code) {
    std::string keyed = state_.gCaseLetter + code;
    state_.gCaseLetter.clear();
    return keyed;
}

void Sale::DepartmentKeyPressed(const std::string& kind) { state_.gLineKind = kind; }

void Sale::TakeDepartmentPrice(std::string price) { state_.gDepartmentPrice = std::move(price); }

void Sale::LookupFailed() {
    state_.gPriceSearch = false;
    state_.gStockSearch = false;
}

void Sale::VoidNext(double quantity) {
    state_.gQuantity = quantity;
    state_.gVoidMode = true;
}

Sale::VoidModeChange Sale::ToggleVoidMode() {
    if (state_.gVoidMode) {
        state_.gVoidMode = false;
        return VoidModeChange::Cancelled;
    }
    if (state_.gItemCount < 1) return VoidModeChange::Refused;
    state_.gVoidMode = true;
    return VoidModeChange::Started;
}

bool Sale::ToggleExchangeMode() {
    state_.gReturnMode = false;
    state_.gExchangeMode = !state_.gExchangeMode;
    if (state_.gExchangeMode) state_.gExchangeStarted = true;
    return state_.gExchangeMode;
}

void Sale::SetReturnMode(bool on) {
    state_.gExchangeMode = false;
    state_.gReturnMode = on;
}

void Sale::TakeSalesperson(std::int32_t index) { state_.gSalesmanIndex = index; }

void Sale::ForgetTenders() { state_.gPaymentCount = 0; }

void Sale::SendStarted() {
    state_.gSendPending = false;
    state_.gSendPendingShown = false;
}

}  // namespace tarvo
