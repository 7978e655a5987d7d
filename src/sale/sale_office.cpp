// The sale's part in the office's work: the schedule's pending send, the
// time clock's answers, the scale's request, the lines of a stored purchase,
// the salesperson after a new file.
#include <string>
#include <utility>

#include "sale/sale.h"

namespace tarvo {

void Sale::NoteSendPending(bool shown) {
    state_.gSendPendingShown = shown || (state_.gSendPending && state_.gSendPendingShown);
    state_.gSendPending = true;
}

PendingSend Sale::TakeSendPending() {
    const bool shown = std::exchange(state_.gSendPendingShown, false);
    if (!std::exchange(state_.gSendPending, false)) return PendingSend::None;
    return shown ? PendingSend::Shown : PendingSend::Background;
}

void Sale::EndScaleRequest() {
    state_.gScaleProductRecNo = 0;
    state_.gScaleRequestCount = -1;
    state_.gScaleLineKind.clear();
    if (state_.gQuantity == 0) state_.gQuantity = 1;
}

LineOutcome Sale::AddPurchased(const ProductMatch& product, const LineRequest& request) {
    const double pending = state_.gQuantity;
    const LineOutcome added = Add(product, request);
    if (!added.Added()) state_.gQuantity = pending;
    return added;
}

}  // namespace tarvo
