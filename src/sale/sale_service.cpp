/*
 * Passes the sale engine's button lock straight on to the free routine Buttons_Lock.
 */
#include "sale/sale_service.h"

#include "sale/product_entry.h"
#include "sale/sale.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"

namespace tarvo {

void SaleEngineImpl::Buttons_Lock() { tarvo::Buttons_Lock(); }

}  // namespace tarvo
