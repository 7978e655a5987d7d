// The inventory documents behind their service interface: kits, the purchase
// entry and stock adjustments, as the sale engine, the forms and the online
// services reach them through Inventory().
#pragma once
#include "kernel/inventory_interface.h"

namespace tarvo {

class InventoryDocuments final : public InventoryService {
public:
    void Kit_Processing(Sale& sale, int line) override;
    void Product_Display_Info(const SaleLine& line, std::string_view record) override;
    void Purchase_PromptCost() override;
    void Purchase_PromptPrice() override;
    void Purchase_PromptComment() override;
    void Purchase_AddProduct(Sale& sale) override;
    void Purchase_Start(Sale& sale) override;
    void Purchase_CollectInformation(Sale& sale) override;
    void Purchase_Cancel(Sale& sale) override;
    void Vendor_ShowInformation(Sale& sale) override;
    void Adjustment_Prepare() override;
    void Adjustment_Cancel(Sale& sale) override;
    void CommandFile_Create(Sale& sale) override;
};

}  // namespace tarvo
