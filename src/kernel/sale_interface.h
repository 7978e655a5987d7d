// What the sale engine offers the layers below it: a product added as the
// next line (the entry box's code, the forms, the files), the keys locked, and the product a price
// change acts on forgotten. The register and the features above the sale call
// its routines directly; the Total key itself is the register's
// (RegisterKeysService).
//
// The stand-in (SaleStandIn, kernel/service_stand_ins.h) is what a register
// without a sale engine does: a product answers "Invalid Entry", the rest
// does nothing. The sale folder implements the real one.
#pragma once
#include "data/lookups.h"
#include "kernel/line_request.h"

namespace tarvo {

class Sale;

class SaleService {
public:
    virtual ~SaleService() = default;

    // Adds `product` to `sale` as `request` asks (Sale::Add) and, when a
    // sale line was added, expands it as a kit; a product sold by weight
    // asks the scale, whose weight adds the line later. The caller hands the
    // sale it works on; the kernel only passes it on.
    virtual LineOutcome Add(Sale& sale, const ProductMatch& product, const LineRequest& request) = 0;
    // The scale's weight for the line `sale` waits for (Sale::AddWeighed),
    // made of `asked`, the request the sale asked the weight with, and
    // expanded as a kit when it was added; false when no line came of it.
    // What a sale hands the scale when it asks: the weight goes to the sale
    // that asked, with its own request.
    virtual bool Weighed(Sale& sale, double weight, const LineRequest& asked) = 0;
    // Locks the register's keys (ordinary lock).
    virtual void Buttons_Lock() = 0;
};

}  // namespace tarvo
