// The view's operations on the register's sale, for callers that do not
// hold the sale yet: each takes CurrentSale() and hands its state to the
// view (screen/receipt_grid), which draws only what it is given.
#pragma once

namespace tarvo {

void Receipt_Display();
void RT_Down_Click();
void Rt_Up_Click();
void Receipt_GetFocus(int index);
void Receipt_Show();
void Mode_PriceChange_Activate();
// The timed message closed: the price-change panel again in that mode,
// else the receipt.
void TimedMessage_Closed();

}  // namespace tarvo
