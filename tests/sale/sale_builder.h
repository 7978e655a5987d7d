// Builds a sale in progress by hand, line by line and tender by tender, for
// the tests that save it.
#pragma once
#include <cstddef>

#include "common/money.h"
#include "sale/sale_state.h"
#include "test_sale.h"

namespace tarvo::sale_builder {

// Parses a money string for the builder fields below; callers pass text that Money::Parse accepts.
inline Money M(const char* text) { return *Money::Parse(text); }

inline void AddLine(const char* product, const char* key, double qty, const char* list, const char* price,
                    const char* note = "", bool hasNote = false, bool kit = false) {
    SaleState& s = TestSale();
    // Pre-increment means the first line lands at index 1, slot 0 stays unused, and itemCount ends
    // equal to the last filled index.
    const auto n = static_cast<std::size_t>(++s.itemCount);
    s.lines[n].product = product;
    s.lines[n].key = key;
    s.lines[n].quantity = qty;
    s.lines[n].listPrice = M(list);
    s.lines[n].unitPrice = M(price);
    s.lines[n].note = note;
    s.lines[n].hasNote = hasNote;
    s.lines[n].kitComponent = kit;
}

inline void AddTender(const char* type, const char* amount, const char* reference = "") {
    SaleState& s = TestSale();
    // Same one-based numbering as lines: the first tender goes to payments[1] and paymentCount
    // tracks the last slot.
    const auto t = static_cast<std::size_t>(++s.paymentCount);
    s.payments[t].type = type;
    s.payments[t].amount = M(amount);
    s.payments[t].reference = reference;
    // paid accumulates every tender, so tenders of 10 and 5 raise it by 15.
    s.paid += M(amount);
}

// These totals are set as given, not computed from the lines, so a test must pass matching
// figures; change defaults to zero.
inline void Totals(const char* subtotal, const char* tax1, const char* total, const char* change = "0") {
    TestSale().subtotal = M(subtotal);
    TestSale().tax1 = M(tax1);
    TestSale().total = M(total);
    TestSale().change = M(change);
}

}  // namespace tarvo::sale_builder
