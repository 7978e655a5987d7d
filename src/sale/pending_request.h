// The line the register's pending entry asks of a sale: built from the
// sale's pending quantity and void mode and from what the register holds
// (its manual price, its client, its payment page).
#pragma once
#include "data/data_state.h"
#include "kernel/line_request.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "sale/sale_state.h"
#include "screen/screen_model.h"

namespace tarvo {

// The line the cashier's pending entry asks for: the pending quantity and
// void mode of `sale`, the register's manual price (gData.gManualPrice) and
// client, whether the register shows its payment page, and for a department
// line the price typed in the entry box, for a line of `kind`.
inline LineRequest Line_PendingRequest(const SaleState& sale, const DataState& data, LineKind kind) {
    LineRequest r;
    r.kind = kind;
    r.quantity = sale.quantity;
    r.voided = sale.voidMode;
    if (data.gManualPrice) r.manualPrice = data.gManualPriceValue;
    if (kind == LineKind::Department) r.typedPrice = Screen().Text(ControlId{Control::txtDEA, 0});  // the entry box
    r.noClient = data.gClientRecNo == 0 && data.gNewClientRecNo == 0;
    r.paymentPageOpen = gReg.gKeyPage == KeyPage::Payment;
    r.pendingEntry = true;
    return r;
}

}  // namespace tarvo
