// The receipt area taken down as a whole, the totals panel at the end of a
// sale, the physical-count labels, the client summary, and the freeze of the
// totals, entry box, message line and mode box during a card request.
#pragma once
#include "data/sale_state.h"
#include "kernel/register_context.h"

namespace tarvo {

// Hides every panel of the receipt area: the totals panel, the receipt grid,
// both message boxes, the count labels and the printout (not the greeting).
void All_Hide();
// Fills the totals panel from the totals of `sale` and shows it alone
// (gReceiptAreaContent 1).
void Summary_Show(const SaleState& sale);
void Summary_Hide();
// The count labels: emptied and hidden / shown, with stock-count mode on.
void Physical_Hide();
void Physical_Activate(SaleState& sale);
// The summary of the client attached to `sale` in the message box
// (gReceiptAreaContent 2).
void Client_ShowInformation(const SaleState& sale);
// Disable / enable the totals cells, entry box, message line and mode box
// around a card request (visibility unchanged).
void ReceiptArea_Deactivate();
void ReceiptArea_Activate();

// The empty price-change panel in the receipt area, waiting for a product
// (`sale` counts as a stock count while it shows, and forgets the product
// the last change acted on).
void Mode_PriceChange_Activate(SaleState& sale);

}  // namespace tarvo
