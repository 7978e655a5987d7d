#include "register/sale_events.h"

#include "config/settings.h"
#include "data/sale_state.h"
#include "inventory/document_helpers.h"
#include "kernel/register_context.h"
#include "print/pole_display.h"
#include "sale/sale.h"
#include "screen/messages.h"

namespace tarvo {

void RegisterSaleObserver::Sale_LineAdded(const SaleLine& line) {
    if (!gSettings.gOnlineStockCheck) return;
    Online().Online_Product_CheckStock(line.product);
}

void RegisterSaleObserver::Sale_TotalsChanged(const SaleTotals& totals) {
    Customer_Product(totals);
    if (gDisplay.gDisplayError != 0) CIATime(Msg(Message::ErrorCustomerDisplayIsDisconnected), 5);
    Total_UpdateCaption(totals.total);
}

void RegisterSaleObserver::Sale_Saved(const SaleSaveResult&) {}

}  // namespace tarvo
