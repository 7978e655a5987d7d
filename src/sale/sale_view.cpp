#include "sale/sale_view.h"

#include "kernel/register_context.h"
#include "sale/sale.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

// The scroll keys move the register's view; the lines they bring in are the
// register's sale's.
void RT_Down_Click() { RT_Down_Click(Reg().receipt, CurrentSale().State()); }
void Rt_Up_Click() { Rt_Up_Click(Reg().receipt, CurrentSale().State()); }
void Receipt_GetFocus(int index) { Receipt_GetFocus(Reg().receipt, index); }
void TimedMessage_Closed() {
    Sale& sale = CurrentSale();
    if (sale.State().gMode == RegisterMode::ChangePrice)
        sale.ShowPriceChangePanel();
    else
        Receipt_Show(sale.State());
}

}  // namespace tarvo
