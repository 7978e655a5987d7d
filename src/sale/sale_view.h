// The view's operations for a touch and the timer that start work on the
// register's view (a touch on a row, the timed message's end). A touch
// needs only the register's view (Reg().receipt); the timed message draws
// the register's sale, CurrentSale(). Work that holds a sale calls the
// sale's own (Sale::ShowLines, Mode_PriceChange_Activate(sale)) or the grid's with the
// register's view (the page keys: RT_Down_Click(view, lines)).
#pragma once

namespace tarvo {

void Receipt_GetFocus(int index);
// The timed message closed: the price-change panel again in that mode,
// else the receipt.
void TimedMessage_Closed();

}  // namespace tarvo
