// What the register does when its sale reports: the receipt grid follows
// its lines, the total box, the Total
// and Payment keys and captions and the pole display follow the totals, the
// back office is asked for the stock of a line added when the store checks
// stock online, and the sale saved becomes the receipt to print. Another
// sale's reports change nothing of the register's. The program registers it
// as the sale's observer (Reg().services.saleObserver).
#pragma once
#include "kernel/sale_observer.h"

namespace tarvo {

class RegisterSaleObserver final : public SaleObserver {
public:
    void Sale_LineAdded(const Sale& sale, const SaleLine& line) override;
    void Sale_TotalsChanged(const Sale& sale, const SaleTotals& totals) override;
    // The record the receipt prints (gSaleSave); the Total key finishes the
    // sale from the result its save returned.
    void Sale_Saved(const Sale& sale, const SaleSaveResult& result) override;
    // The receipt grid, the greeting and the receipt area, for the
    // register's own sale.
    void Sale_LinesMoved(const Sale& sale, LinesMoved what, int line) override;
    // What the cashier is told of a line asked of the register's sale: the
    // refusal on the message line (an alert in the timed panel too, with its
    // sound), a look-up's answer on the message line and a price on the pole
    // display, the mode box.
    void Sale_LineAnswered(const Sale& sale, const LineOutcome& outcome) override;
};

}  // namespace tarvo
