/*
 * Computes the sale's totals, either as the sale stands or with a planned change, and applies such
 * a change. Plan copies the sale's discount and tax fields into a SaleChange that has no lines
 * yet. The caller can fill it in, test it with TotalsWith, and then Apply it.
 */
#include "sale/sale.h"

#include <memory>
#include <utility>

#include "config/settings.h"
#include "kernel/register_context.h"

namespace tarvo {

// ---- totals ----

std::optional<SaleTotalsResult> Sale::Totals() const {
    std::optional<SaleTotalsResult> totals{std::in_place};
    // Totals_Compute fills the result in place, and its failure resets it, so the caller gets none
    // instead of partial totals.
    if (!Totals_Compute(state_, gSettings, *totals)) totals.reset();
    return totals;
}

SaleChange Sale::Plan() const {
    SaleChange change;
    change.saleDiscount = state_.saleDiscount;
    change.taxRate = state_.taxRate;
    change.taxExempt = state_.taxExempt;
    change.taxStatus = state_.taxStatus;
    return change;
}

std::optional<SaleTotalsResult> Sale::TotalsWith(const SaleChange& change) const {
    std::optional<SaleTotalsResult> totals{std::in_place};
    if (!Totals_Compute(state_, change, gSettings, *totals)) totals.reset();
    return totals;
}

void Sale::Apply(SaleChange change) {
    SaleState& s = state_;
    // Indices outside 1..kMaxSaleLines are skipped, so slot 0 and slots past the array are never
    // written.
    for (auto& [i, line] : change.lines)
        if (i >= 1 && i <= kMaxSaleLines) s.lines[static_cast<std::size_t>(i)] = std::move(line);
    s.saleDiscount = change.saleDiscount;
    s.taxRate = change.taxRate;
    s.taxExempt = change.taxExempt;
    s.taxStatus = change.taxStatus;
}

Sale& CurrentSale() {
    std::shared_ptr<Sale>& held = Reg().sale;
    // Only the first call on a context creates the sale; later calls return the same one.
    if (!held) held = std::make_shared<Sale>();
    return *held;
}

}  // namespace tarvo
