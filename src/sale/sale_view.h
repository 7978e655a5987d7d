// The view's operations on the register's sale for the keys and the timer
// that start work on it (the receipt's page keys, a touch on a row, the
// timed message's end): each takes CurrentSale() and hands its state to the
// view (screen/receipt_grid), which draws only what it is given. Work that
// holds a sale calls the sale's own (Sale::ShowLines, ShowPriceChangePanel)
// or the view's with the sale's state.
#pragma once

namespace tarvo {

void RT_Down_Click();
void Rt_Up_Click();
void Receipt_GetFocus(int index);
// The timed message closed: the price-change panel again in that mode,
// else the receipt.
void TimedMessage_Closed();

}  // namespace tarvo
