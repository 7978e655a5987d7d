// What the sale tells the register above it: a line added, the totals
// recomputed, a sale saved. The sale calls the one observer the register
// registered (SaleEvents(), register_context.h) and never reaches up by
// itself; the register decides what follows (the pole display, the Total
// and Payment captions, the back office's stock check). With none
// registered nothing follows (SaleObserverStandIn).
#pragma once
#include <cstdint>
#include <string>

#include "common/money.h"
#include "data/sale_state.h"

namespace tarvo {

// What a saved sale or document leaves for the Total key to finish.
struct SaleSaveResult {
    bool saved = false;
    // The invoice record written (0 for a document other than a sale).
    std::int32_t recordNo = 0;
    // A tender of a kind that opens the cash drawer.
    bool openDrawer = false;
    // The copies to print: the receipt (with the gift receipt when every
    // sale gets one), and a second copy after the tear-off box.
    bool receipt = false;
    bool giftReceipt = false;
    bool secondCopy = false;
    // What the cashier is told: why nothing was saved, or a warning that
    // follows the printout.
    std::string message;

    explicit operator bool() const { return saved; }
};

// The sale's figures as its totals were recomputed: what the register shows
// of them (the Total captions, the pole display).
struct SaleTotals {
    Money subtotal, saleDiscount, tax1, tax2, tax3, total, balanceDue;
    // The number of lines; the newest is line `lineCount` (none at 0).
    int lineCount = 0;
    // The newest line as the pole display shows it.
    struct Line {
        std::string description;
        double quantity = 0;
        Money extension;
    } newest;
};

class SaleObserver {
public:
    virtual ~SaleObserver() = default;

    // `line` was added to the sale (a sale or purchase line; not a stock
    // count, nor a void line that found nothing to void).
    virtual void Sale_LineAdded(const SaleLine& line) = 0;
    // The sale's totals were recomputed to `totals` and the Total key enabled
    // or not.
    virtual void Sale_TotalsChanged(const SaleTotals& totals) = 0;
    // The sale was written to the invoice files as `result.recordNo`.
    virtual void Sale_Saved(const SaleSaveResult& result) = 0;
};

}  // namespace tarvo
