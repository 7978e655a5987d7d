#include "sale/sale_view.h"

#include "sale/sale.h"
#include "screen/receipt_area.h"

namespace tarvo {

void RT_Down_Click() { CurrentSale().ScrollLines(1); }
void Rt_Up_Click() { CurrentSale().ScrollLines(-1); }
void Receipt_GetFocus(int index) { CurrentSale().SelectRow(index); }
void TimedMessage_Closed() {
    Sale& sale = CurrentSale();
    if (sale.State().gMode == RegisterMode::ChangePrice)
        sale.ShowPriceChangePanel();
    else
        Receipt_Show(sale.State());
}

}  // namespace tarvo
