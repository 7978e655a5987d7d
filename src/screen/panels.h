// The receipt area taken down as a whole, the totals panel at the end of a
// sale, the physical-count labels, the client summary, and the freeze of the
// totals, entry box, message line and mode box during a card request.
#pragma once
#include <string>

#include "common/money.h"
#include "kernel/register_context.h"

namespace tarvo {

// The figures of the totals panel.
struct SummaryFigures {
    Money subtotal, saleDiscount, tax1, tax2, tax3, total;
};

// The client the client summary shows.
struct ClientSummary {
    std::string name, address, phone, extra;
    int priceLevel = 1;
    double discount = 0;
};

// Hides every panel of the receipt area: the totals panel, the receipt grid,
// both message boxes, the count labels and the printout (not the greeting).
void All_Hide();
// Fills the totals panel with `figures` and shows it alone
// (gReceiptAreaContent 1).
void Summary_Show(const SummaryFigures& figures);
void Summary_Hide();
// The count labels: emptied and hidden / shown (the sale that counts sets
// its stock-count mode itself).
void Physical_Hide();
void Physical_Activate();
// The summary of `client` in the message box (gReceiptAreaContent 2).
void Client_ShowInformation(const ClientSummary& client);
// Disable / enable the totals cells, entry box, message line and mode box
// around a card request (visibility unchanged).
void ReceiptArea_Deactivate();
void ReceiptArea_Activate();

// The empty price-change panel in the receipt area, waiting for a product
// (the sale counts as a stock count while it shows, and forgets the product
// the last change acted on: the sale's side, sale/sale_shown.h).
void Mode_PriceChange_Activate();

}  // namespace tarvo
