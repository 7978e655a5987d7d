// The sale's part in the office's work: the schedule's pending send, the
// business date as printed, the time clock's answers, the scale's request,
// the lines of a stored purchase, the salesperson after a new file.
#include <string>
#include <utility>

#include "common/fields.h"
#include "common/numbers.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "sale/sale.h"

namespace tarvo {

void Sale::NoteSendPending() { state_.gSendPending = true; }

bool Sale::TakeSendPending() { return std::exchange(state_.gSendPending, false); }

const std::string& Sale::DateFromBusinessDate(std::string_view businessDate) {
    const auto month = Num_ToInteger(Num_Val(Mid(businessDate, 5, 2)), 1, 12).value_or(1);
    state_.gDateText = std::string(Mid(businessDate, 7, 2)) + "/" +
                       MonthName(gConstants.tables, static_cast<int>(month), TextLanguage(gSettings)) + "/" +
                       std::string(Mid(businessDate, 1, 4));
    return state_.gDateText;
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

void Sale::SalespersonReloaded(std::int32_t index) { state_.gSalesmanIndex = index; }

}  // namespace tarvo
