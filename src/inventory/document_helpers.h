// Small routines the documents and the register share: the captions of the
// Total and Payment keys, the product figures shown when a product joins a
// purchase, the cancelled sale and its journal record, and the command file
// that asks the back office to start a physical count.
#pragma once
#include <string_view>

#include "common/money.h"
#include "sale/sale.h"

namespace tarvo {

// The Total and Payment key captions for a sale of `total` (a negative total
// off the payment page is a credit note and a refund).
void Total_UpdateCaption(Money total);
// The figures of product `record`, the product of sale line `line`, in the
// message box.
void Product_Display_Info(const SaleLine& line, std::string_view record);
void Sale_Cancel(Sale& sale);
void CommandFile_Create(Sale& sale, int command);

}  // namespace tarvo
