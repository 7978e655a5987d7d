/*
 * Implements the inventory service by forwarding each call, arguments unchanged, to the free
 * function of the same name; the tarvo:: qualifier is needed because an unqualified name inside a
 * member would find the member itself and call it again without end.
 */
#include "inventory/inventory_service.h"

#include "inventory/adjustments.h"
#include "inventory/document_helpers.h"
#include "inventory/kits.h"
#include "inventory/purchases.h"
#include "sale/sale.h"

namespace tarvo {

void InventoryDocuments::Kit_Processing(Sale& sale, int line) { tarvo::Kit_Processing(sale, line); }
void InventoryDocuments::Product_Display_Info(const SaleLine& line, std::string_view record) {
    tarvo::Product_Display_Info(line, record);
}
void InventoryDocuments::Purchase_PromptCost() { tarvo::Purchase_PromptCost(); }
void InventoryDocuments::Purchase_PromptPrice() { tarvo::Purchase_PromptPrice(); }
void InventoryDocuments::Purchase_PromptComment() { tarvo::Purchase_PromptComment(); }
void InventoryDocuments::Purchase_AddProduct(Sale& sale) { tarvo::Purchase_AddProduct(sale); }
void InventoryDocuments::Purchase_Start(Sale& sale) { tarvo::Purchase_Start(sale); }
void InventoryDocuments::Purchase_CollectInformation(Sale& sale) { tarvo::Purchase_CollectInformation(sale); }
void InventoryDocuments::Purchase_Cancel(Sale& sale) { tarvo::Purchase_Cancel(sale); }
void InventoryDocuments::Vendor_ShowInformation(Sale& sale) { tarvo::Vendor_ShowInformation(sale); }
void InventoryDocuments::Adjustment_Prepare() { tarvo::Adjustment_Prepare(); }
void InventoryDocuments::Adjustment_Cancel(Sale& sale) { tarvo::Adjustment_Cancel(sale); }
// The service always asks for command 1, so the command file holds "1" and a CR LF before the back
// office is reached.
void InventoryDocuments::CommandFile_Create(Sale& sale) { tarvo::CommandFile_Create(sale, 1); }

}  // namespace tarvo
