#include "sale/sale.h"

#include "kernel/register_context.h"

namespace tarvo {

Sale::Sale() : state_(&gSale) {}

Sale CurrentSale() {
    const Sale* const held = Reg().sale;
    return held ? *held : Sale();
}

}  // namespace tarvo
