// The view's operations for the keys and the timer that start work on the
// register's view (the receipt's page keys, a touch on a row, the timed
// message's end). A touch needs only the register's view
// (Reg().receipt); the page keys and the timed message draw the register's
// sale, CurrentSale(). Work that holds a sale calls the sale's own
// (Sale::ShowLines, ShowPriceChangePanel) or the grid's with the sale's view.
#pragma once

namespace tarvo {

void RT_Down_Click();
void Rt_Up_Click();
void Receipt_GetFocus(int index);
// The timed message closed: the price-change panel again in that mode,
// else the receipt.
void TimedMessage_Closed();

}  // namespace tarvo
