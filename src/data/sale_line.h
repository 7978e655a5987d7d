// A line and a tender of a sale as the files, the screen and the printouts
// read them: values that the sale (sale/sale_state.h) holds 400 and 10 of.
#pragma once
#include <cstdint>
#include <string>

#include "common/money.h"
#include "data/card_entry.h"

namespace tarvo {

constexpr int kMaxSaleLines = 400;

// One line of the sale. A default line is a cleared one. Lines are moved,
// swapped and cleared whole; only a void leaves each slot its position in a
// fetched order.
struct SaleLine {
    std::string key;               // gLineKey
    std::string product;           // gLineProduct
    std::string description;       // gLineDescription
    double quantity = 0;           // gLineQuantity
    Money listPrice;               // gLineListPrice
    Money unitPrice;               // gLineUnitPrice
    Money extension;               // gLineExtension
    double priceUnits = 1;         // gLinePriceUnits
    std::string taxFlags;          // gLineTaxFlags
    std::string department;        // gLineDepartment
    std::string note;              // gLineNote
    bool hasNote = false;          // gLineHasNote
    bool kitComponent = false;     // gLineKitComponent
    std::int16_t sourceIndex = 0;  // gLineSourceIndex: position in a fetched order
    // A document sent to the back office line by line: the server's number
    // for this line once it accepted it ("" not yet), and whether its price
    // went too, so that a retry sends only what is missing.
    std::string serverLine;
    double serverQuantity = 0;  // the quantity the server accepted with it
    bool priceSent = false;

    bool operator==(const SaleLine&) const = default;
};

// One tender of the sale. A default tender is an empty slot.
struct SalePayment {
    std::string type;                       // gPayType
    std::string description;                // gPayDescription
    Money amount;                           // gPayAmount
    std::string reference;                  // gPayReference
    CardEntry entryKind = CardEntry::None;  // gPayEntryKind
    std::string cardNumber;                 // gPayCardNumber
    std::string cardExpiry;                 // gPayCardExpiry
    std::string cardHolder;                 // gPayCardHolder
    std::string cardData;                   // gPayCardData
};

}  // namespace tarvo
