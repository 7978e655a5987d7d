#include "sale/sale_view.h"

#include "sale/sale.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"

namespace tarvo {

void Receipt_Display() { Receipt_Display(CurrentSale().MutableState()); }
void RT_Down_Click() { RT_Down_Click(CurrentSale().MutableState()); }
void Rt_Up_Click() { Rt_Up_Click(CurrentSale().MutableState()); }
void Receipt_GetFocus(int index) { Receipt_GetFocus(CurrentSale().MutableState(), index); }
void Receipt_Show() { Receipt_Show(CurrentSale().State()); }
void Mode_PriceChange_Activate() { Mode_PriceChange_Activate(CurrentSale().MutableState()); }

}  // namespace tarvo
