// What the inventory subsystem offers the sale, the forms and the online
// services: kits, the purchase entry and stock adjustments. Stand-ins do
// nothing.
#pragma once
#include <string_view>

#include "config/register_mode.h"
#include "data/sale_line.h"

namespace tarvo {

// The sale the work is on, handed down by the caller; only passed on here.
class Sale;

class InventoryService {
public:
    virtual ~InventoryService() = default;

    // Each entry below taking a `sale` works on that sale (the one its caller
    // holds), not the register's.
    // Line `line`, the sale line just added, expanded when its product is a kit.
    virtual void Kit_Processing(Sale& sale, int line) = 0;
    // The product just added in a purchase mode (`line`, its product record
    // `record`): its figures shown, then its cost, price or comment asked,
    // or the product added to the purchase.
    virtual void Product_Display_Info(const SaleLine& line, std::string_view record) = 0;
    virtual void Purchase_PromptCost() = 0;
    virtual void Purchase_PromptPrice() = 0;
    virtual void Purchase_PromptComment() = 0;
    virtual void Purchase_AddProduct(Sale& sale) = 0;
    // The Mode page's documents: purchase entry (vendor choice) after the
    // purchase keys set the sale's purchaseIsOrder, a stock adjustment in the
    // direction the sale's adjustmentDirection and its cancel, and the command
    // file asking the back office to set the stock to zero.
    virtual void Purchase_Start(Sale& sale) = 0;
    // The vendor list closed: a vendor chosen (gData.gVendorRecNo) goes on
    // to the purchase header page; no vendor, or Exit, cancels the purchase.
    virtual void Purchase_CollectInformation(Sale& sale) = 0;
    virtual void Purchase_Cancel(Sale& sale) = 0;
    // The purchase header page was saved: the chosen vendor shown and the
    // purchase's product lines begin.
    virtual void Vendor_ShowInformation(Sale& sale) = 0;
    virtual void Adjustment_Prepare() = 0;
    virtual void Adjustment_Cancel(Sale& sale) = 0;
    virtual void CommandFile_Create(Sale& sale) = 0;
};

}  // namespace tarvo
