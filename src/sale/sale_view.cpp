/*
 * Passes a touch on a receipt row to the register's view, and when the timed message closes,
 * redraws the price-change panel or the receipt.
 */
#include "sale/sale_view.h"

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

void Receipt_GetFocus(int index) { Receipt_GetFocus(Reg().receipt, index); }
void TimedMessage_Closed() {
    Sale& sale = CurrentSale();
    if (sale.State().mode == RegisterMode::ChangePrice)
        Mode_PriceChange_Activate(sale);
    else
        Receipt_Show(sale.State());
}

}  // namespace tarvo
