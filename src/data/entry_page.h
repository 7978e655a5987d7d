// Which page the entry form opens on (the sale's searchKind): each opener sets
// it before it shows the form; the form sets it back to None as it closes,
// and no session starts while it is anything else. Each keeps the number
// the register has always used for it.
#pragma once
#include <cstdint>

namespace tarvo {

enum class EntryPage : std::int16_t {
    None = 0,            // the form is not open
    Order = 12,          // an order's header (the Mode page's order keys)
    PurchaseOrder = 13,  // a purchase order's header
    Purchase = 14,       // a purchase's header
    NewClient = 18,      // a new client, saved to the new-entry files
    NewProduct = 19,     // a new product, saved to the new-entry files
};

}  // namespace tarvo
