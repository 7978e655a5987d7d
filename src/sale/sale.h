// The sale in progress as one object: its lines, tenders, totals and
// document header, changed through methods that take their inputs and give
// back their outcome. The register holds the one sale in its context
// (RegisterContext::sale) and hands it to what works on it.
//
// The sale's fields still live in a SaleState (data/sale_state.h) that the
// object works on; code that reads them goes through Sale::State() while the
// methods that replace its direct writes are built.
#pragma once
#include <optional>

#include "data/sale_state.h"
#include "sale/totals.h"

namespace tarvo {

class Sale {
public:
    // The program's sale (the state in gSale).
    Sale();
    explicit Sale(SaleState& state) : state_(&state) {}

    SaleState& State() { return *state_; }
    const SaleState& State() const { return *state_; }

    // The number of lines (1..LineCount() are in use).
    int LineCount() const { return state_->gItemCount; }
    // Line n, 1..LineCount().
    const SaleLine& Line(int n) const { return state_->gLines[static_cast<std::size_t>(n)]; }

    // ---- totals ----
    // The sale's totals computed from its lines, sale discount, tax rates and
    // exemptions (Totals_Compute with the program's settings); none when an
    // amount leaves the currency range. The sale is only read.
    std::optional<SaleTotalsResult> Totals() const;
    // A change planned on the sale as it is: no line replaced yet, its sale
    // discount, tax rates, exemptions and tax status.
    SaleChange Plan() const;
    // The totals the sale would have with `change` made; none when they do
    // not fit. The sale is only read.
    std::optional<SaleTotalsResult> TotalsWith(const SaleChange& change) const;
    // Makes `change`: its lines replace the sale's, its discount, rates,
    // exemptions and status become the sale's. The totals are not taken.
    void Apply(SaleChange change);

private:
    SaleState* state_;
};

// The sale of the register in Reg(): the one its context holds, or the
// program's own sale when none was set. A Sale is a handle on its state, so
// the copy works on the same sale.
Sale CurrentSale();

}  // namespace tarvo
