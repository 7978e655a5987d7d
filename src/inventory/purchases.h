// Purchases and purchase orders: the vendor chosen from the vendor list, the
// purchase header page, the product lines with their cost, retail price and
// comment asked on the prompt line, and the save of the .PUR header and its
// .PUL lines at the Total key.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sale/sale.h"
#include "sale/sale_state.h"

namespace tarvo {

struct PurchaseState {
    std::string gDocumentNumber;  // the purchase just saved, 7 digits
};
extern PurchaseState gPurchase;

// The records of the purchase in `sale` numbered `number`: the 298-character
// header and an 88-character line per sale line. nullopt, with `problem`
// naming the field, when a value does not fit its columns.
struct PurchaseRecords {
    std::string header;
    std::vector<std::string> lines;
};
std::optional<PurchaseRecords> PurchaseRecords_Build(const SaleState& sale, std::int64_t number, std::string& problem);

// Each routine below works on the sale it is handed.
void Purchase_Start(Sale& sale);
void Vendor_DisplayList(Sale& sale);
void Purchase_CollectInformation(Sale& sale);
void Vendor_ShowInformation(Sale& sale);
void Purchase_PromptCost();
void Purchase_PromptPrice();
void Purchase_PromptComment();
void Purchase_AddProduct(Sale& sale);
void Purchase_CancelProduct(Sale& sale);
void Purchase_Cancel(Sale& sale);
// False when nothing was saved (the message line says why).
bool Purchase_Save(Sale& sale);

}  // namespace tarvo
