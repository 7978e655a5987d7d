// Lines entered at the register: a product added to a sale (Sale::Add)
// and, when a sale line came of it, expanded as a kit. This is the one
// place a line added is followed by its kit: the entry box and the search
// form reach it through SaleService::Add, the department keys, the
// void-last key and the scale's weight here.
#pragma once
#include <string>

#include "data/lookups.h"
#include "kernel/line_request.h"
#include "sale/sale.h"
#include "sale/sale_service.h"

namespace tarvo {

// `product` added to `sale` as `request` asks; a sale line added is
// expanded as a kit (InventoryService::Kit_Processing).
LineOutcome Line_Add(Sale& sale, const ProductMatch& product, const LineRequest& request);

// The scale's weight: the line of `sale` waiting for it added
// (Sale::AddWeighed) as `asked`, the request the weight was asked with,
// says, and expanded as a kit. False when no line came of it.
bool Line_Weighed(Sale& sale, double weight, const LineRequest& asked);

// The entry box's text taken as a product code (with the sale's case letter
// in front): the product is added to `sale` through the sale engine
// (SaleEngine().Add), or "Not Found" is reported on the message line, in
// the timed panel and with the alert sound; the case letter and the searches
// a failed look-up ends are those of `sale`.
void Product_EnterCode(Sale& sale, const std::string& code);

// Department key `index` (0-400, key + 24 x (page - 1)): kind "P" sells its
// target product, kind "D" sells it at the price typed in the entry box.
// The line goes into `sale`.
void Department_Process(Sale& sale, int index);

// The sale engine as the register wires it: products added through
// Line_Add. The entry box and the search form reach it through
// SaleEngine() with the sale they work on. The scale's weight comes back
// with the sale that asked for it, and its line goes into that sale.
class RegisterSaleEngine final : public SaleEngineImpl {
public:
    LineOutcome Add(Sale& sale, const ProductMatch& product, const LineRequest& request) override {
        return Line_Add(sale, product, request);
    }
    bool Weighed(Sale& sale, double weight, const LineRequest& asked) override {
        return Line_Weighed(sale, weight, asked);
    }
};

}  // namespace tarvo
