// What a sale tells the register above it: a line added, the lines moved,
// the totals recomputed, a sale saved. The sale calls the one observer the register
// registered (SaleEvents(), register_context.h) and never reaches up by
// itself; each event carries the sale it is about, and the register decides
// what follows for its own sale (the total box, the Total and Payment keys
// and captions, the pole display, the back office's stock check, the record
// the receipt prints) and leaves any other sale's events alone. With none
// registered nothing follows (SaleObserverStandIn).
#pragma once
#include <cstdint>
#include <string>

#include "common/money.h"
#include "data/sale_line.h"
#include "kernel/line_request.h"

namespace tarvo {

class Sale;

// What a saved sale or document leaves for the Total key to finish.
struct SaleSaveResult {
    bool saved = false;
    // The invoice record written (0 for a document other than a sale), and
    // the last line and payment records written after it.
    std::int32_t recordNo = 0;
    std::int32_t lastLineRecord = 0, lastPaymentRecord = 0;
    // A training sale: its records lie past the files' counts.
    bool training = false;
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

// What moved on a sale's lines, for a grid that shows them: the register
// redraws its receipt grid for its own sale (from its view's top line on).
enum class LinesMoved : std::uint8_t {
    Changed,       // lines changed in place: drawn as the view stands
    LineShown,     // line `line` added or recalled: brought into sight, drawn
    LineFirst,     // a fetched order's line `line` counted: on the first row, drawn
    LastFollowed,  // lines added at the end: the last one followed, drawn
    Removed,       // lines taken out: the view kept within them, not drawn
    NewestTaken,   // the newest line taken back: the last lines kept in view, not drawn
    Rewound,       // a new sale: the view from line 1, nothing selected, not drawn
    Entering,      // a product is entered: the greeting gives way
    GridWanted,    // a line is coming: the grid back in the receipt area when it is not there
    VoidEnded,     // void mode over (a void line taken or cancelled): its prompt gives way, the mode shown
};

class SaleObserver {
public:
    virtual ~SaleObserver() = default;

    // `line` was added to `sale` (a sale or purchase line; not a stock
    // count, nor a void line that found nothing to void).
    virtual void Sale_LineAdded(const Sale& sale, const SaleLine& line) = 0;
    // The totals of `sale` were recomputed to `totals`.
    virtual void Sale_TotalsChanged(const Sale& sale, const SaleTotals& totals) = 0;
    // `sale` was written to the invoice files as `result.recordNo`.
    virtual void Sale_Saved(const Sale& sale, const SaleSaveResult& result) = 0;
    // The lines of `sale` moved as `what` says (`line`: the line it names).
    virtual void Sale_LinesMoved(const Sale& sale, LinesMoved what, int line) = 0;
    // A line asked of `sale` came to `outcome`, which has something for the
    // cashier (LineOutcome::Tells): a refusal's text, a look-up's answer.
    virtual void Sale_LineAnswered(const Sale& sale, const LineOutcome& outcome) = 0;
};

}  // namespace tarvo
