// The Sales page (soft-key page 13): keys that change the sale in progress
// without adding products. A case letter for the next code, the sale's tax
// status and working tax rates, a note on the last line, the sale reference,
// line and sale discounts, a new price for a line or a manual price for the
// next product, and the price-search and stock-search modes.
//
// Every key acts on the text typed before it (the entry box); mDept_Click
// empties the box afterwards. An entry whose value, or whose discounted
// price, does not fit a currency amount is refused with "Invalid Entry" and
// the sale is left as it was.
#pragma once
#include <array>
#include <string>

#include "sale/sale.h"

namespace tarvo {

// Key 1-24 of the Sales page; keys without an action do nothing.
void Sales_Process(Sale& sale, int key);

// The next tax status: (status + 1) modulo 8, with its exemption flags, its
// status text ("Tax Status: NTT", 5 seconds) and `sale`'s totals recomputed.
void Tax_Change(Sale& sale);

// Applies tax status 0-7 to `sale`: the three exemption flags of its row
// and taxStatus. Other values change nothing.
void TaxStatus_Apply(SaleState& sale, int status);

// The status whose exemption flags equal `taxExempt`[1..3] (a sale's taxExempt).
int TaxStatus_FromFlags(const std::array<bool, 4>& taxExempt);

// "T" for a charged tax, "N" for an exempt one, taxes 1 to 3 of `taxExempt`
// ("NTT" for status 2).
std::string TaxStatus_Letters(const std::array<bool, 4>& taxExempt);

}  // namespace tarvo
