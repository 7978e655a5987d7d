#include "inventory/inventory_service.h"

#include "inventory/adjustments.h"
#include "inventory/document_helpers.h"
#include "inventory/kits.h"
#include "inventory/purchases.h"
#include "sale/sale.h"

namespace tarvo {

// The sale, the forms, the online services and the register's line entry
// reach these through the inventory interface, which cannot hand a sale: a
// routine that works on one takes the register's sale here.
void InventoryDocuments::Kit_Processing(int line) { tarvo::Kit_Processing(CurrentSale(), line); }
void InventoryDocuments::Product_Display_Info(const SaleLine& line, std::string_view record) {
    tarvo::Product_Display_Info(line, record);
}
void InventoryDocuments::Purchase_PromptCost() { tarvo::Purchase_PromptCost(); }
void InventoryDocuments::Purchase_PromptPrice() { tarvo::Purchase_PromptPrice(); }
void InventoryDocuments::Purchase_PromptComment() { tarvo::Purchase_PromptComment(); }
void InventoryDocuments::Purchase_AddProduct() { tarvo::Purchase_AddProduct(CurrentSale()); }
void InventoryDocuments::Purchase_Start() { tarvo::Purchase_Start(CurrentSale()); }
void InventoryDocuments::Purchase_CollectInformation() { tarvo::Purchase_CollectInformation(CurrentSale()); }
void InventoryDocuments::Purchase_Cancel() { tarvo::Purchase_Cancel(CurrentSale()); }
void InventoryDocuments::Vendor_ShowInformation() { tarvo::Vendor_ShowInformation(CurrentSale()); }
void InventoryDocuments::Adjustment_Prepare() { tarvo::Adjustment_Prepare(); }
void InventoryDocuments::Adjustment_Cancel() { tarvo::Adjustment_Cancel(CurrentSale()); }
void InventoryDocuments::CommandFile_Create() { tarvo::CommandFile_Create(1); }

}  // namespace tarvo
