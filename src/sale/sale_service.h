// The sale engine behind its service interface: what the screen layer below
// the sale reaches through SaleEngine(). Adding a product (Add, Weighed) is
// the register's (register/line_entry.h), which follows a line added with
// its kit.
#pragma once
#include "kernel/sale_interface.h"

namespace tarvo {

class SaleEngineImpl : public SaleService {
public:
    void Buttons_Lock() override;
};

}  // namespace tarvo
