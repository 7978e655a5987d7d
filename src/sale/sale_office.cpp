// The sale's part in the office's work: the schedule's pending send, the
// time clock's answers, the scale's request, the lines of a stored purchase,
// the salesperson after a new file.
#include <string>
#include <utility>

#include "sale/sale.h"

namespace tarvo {

void Sale::NoteSendPending(bool shown) {
    state_.sendPendingShown = shown || (state_.sendPending && state_.sendPendingShown);
    state_.sendPending = true;
}

PendingSend Sale::TakeSendPending() {
    const bool shown = std::exchange(state_.sendPendingShown, false);
    if (!std::exchange(state_.sendPending, false)) return PendingSend::None;
    return shown ? PendingSend::Shown : PendingSend::Background;
}

void Sale::EndScaleRequest() {
    state_.scaleProductRecNo = 0;
    state_.scaleRequestCount = -1;
    state_.scaleLineKind.clear();
    if (state_.quantity == 0) state_.quantity = 1;
}

LineOutcome Sale::AddPurchased(const ProductMatch& product, const LineRequest& request) {
    const double pending = state_.quantity;
    const LineOutcome added = Add(product, request);
    if (!added.Added()) state_.quantity = pending;
    return added;
}

}  // namespace tarvo
