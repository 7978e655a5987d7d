// The sale's lines changed after they were added, and the cashier's pending
// entry for the next line (quantity, case letter, department key, the void,
// return and exchange modes).
#include <algorithm>
#include <cstddef>
#include <utility>

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "screen/receipt_grid.h"

namespace tarvo {

namespace {

// Line n of `s` when it is in use, else none.
SaleLine* LineInUse(SaleState& s, int n) {
    // Lines are numbered from 1. Slot 0 and the slots past itemCount are not in use.
    if (n < 1 || n > s.itemCount || n > kMaxSaleLines) return nullptr;
    return &s.lines[static_cast<std::size_t>(n)];
}

}  // namespace

bool Sale::RemoveLine(int n) {
    SaleState& s = state_;
    if (!LineInUse(s, n)) return false;
    // Shifts lines n+1..itemCount up by one. With itemCount 4 and n 2, slot 2 takes slot 3 and
    // slot 3 takes slot 4. Slot 4 keeps its old content, outside the new count.
    for (int i = n; i < s.itemCount; ++i) {
        // Every field moves up but the position in a fetched order, which
        // stays with its slot.
        SaleLine& line = s.lines[static_cast<std::size_t>(i)];
        const std::int16_t slot = line.sourceIndex;
        line = s.lines[static_cast<std::size_t>(i + 1)];
        line.sourceIndex = slot;
    }
    --s.itemCount;
    SaleEvents().Sale_LinesMoved(*this, LinesMoved::Removed, 0);
    return true;
}

bool Sale::DropNewestLine() {
    // The newest line is slot itemCount. With no lines, itemCount is 0 and LineInUse refuses it.
    SaleLine* line = LineInUse(state_, state_.itemCount);
    if (!line) return false;
    *line = SaleLine{};
    --state_.itemCount;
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
    // hasNote follows whether a note was given, so an empty string still counts as a note and only
    // none clears it.
    line->hasNote = note.has_value();
    line->note = note ? std::move(*note) : std::string();
    return true;
}

bool Sale::PriceNewestLine(std::optional<Money> unitPrice, std::optional<Money> listPrice) {
    SaleLine* line = LineInUse(state_, state_.itemCount);
    if (!line) return false;
    if (unitPrice) line->unitPrice = *unitPrice;
    if (listPrice) line->listPrice = *listPrice;
    return true;
}

void Sale::ShowLines() { SaleEvents().Sale_LinesMoved(*this, LinesMoved::Changed, 0); }

void Sale::TakeQuantity(double quantity) { state_.quantity = quantity; }

std::string Sale::UseCaseLetter(const std::string& code) {
    // The case letter, which may be empty, is put in front and then cleared, so it applies to one
    // code only.
    std::string keyed = state_.caseLetter + code;
    state_.caseLetter.clear();
    return keyed;
}

void Sale::DepartmentKeyPressed(const std::string& kind) { state_.lineKind = kind; }

void Sale::TakeDepartmentPrice(std::string price) { state_.departmentPrice = std::move(price); }

void Sale::LookupFailed() {
    // Both searches end, whichever one the look-up was for.
    state_.priceSearch = false;
    state_.stockSearch = false;
}

void Sale::VoidNext(double quantity) {
    state_.quantity = quantity;
    state_.voidMode = true;
}

Sale::VoidModeChange Sale::ToggleVoidMode() {
    if (state_.voidMode) {
        state_.voidMode = false;
        return VoidModeChange::Cancelled;
    }
    // Void mode starts only when there is a line to void.
    if (state_.itemCount < 1) return VoidModeChange::Refused;
    state_.voidMode = true;
    return VoidModeChange::Started;
}

bool Sale::ToggleExchangeMode() {
    // Return mode is cleared whether exchange mode turns on or off.
    state_.returnMode = false;
    state_.exchangeMode = !state_.exchangeMode;
    // exchangeStarted stays set after exchange mode is toggled off again, so the sale still counts
    // as an exchange.
    if (state_.exchangeMode) state_.exchangeStarted = true;
    return state_.exchangeMode;
}

void Sale::SetReturnMode(bool on) {
    state_.exchangeMode = false;
    state_.returnMode = on;
}

void Sale::TakeSalesperson(std::int32_t index) { state_.salesmanIndex = index; }

// Only the count is zeroed. The tender slots keep their contents until they are overwritten.
void Sale::ForgetTenders() { state_.paymentCount = 0; }

}  // namespace tarvo
