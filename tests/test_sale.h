// The sale the register under test holds, for tests that set up or read its
// fields directly. A test that makes its Reg() context afresh starts an empty
// sale; one that keeps the context keeps the sale.
#pragma once
#include <memory>

#include "sale/sale.h"
#include "sale/sale_state.h"

namespace tarvo {

inline SaleState& TestSale() { return CurrentSale().MutableState(); }

// A sale apart from the register's, starting with `fields`.
inline std::shared_ptr<Sale> SaleWith(const SaleState& fields) {
    auto sale = std::make_shared<Sale>();
    sale->MutableState() = fields;
    return sale;
}

// An empty sale apart from the register's, in `mode`.
inline std::shared_ptr<Sale> SaleApart(RegisterMode mode = RegisterMode::Sales) {
    SaleState fields;
    fields.mode = mode;
    return SaleWith(fields);
}

}  // namespace tarvo
