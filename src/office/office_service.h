// The cash office behind its service interface: what the sale engine, the
// transfer and the inventory reach through Office().
#pragma once
#include "kernel/office_interface.h"

namespace tarvo {

class CashOffice final : public OfficeService {
public:
    bool SaleCancel_Save() override;
    void Logout(Sale& sale) override;
    void Communicate(Sale& sale, const CommRequest& request, std::function<void(const CommOutcome&)> then) override;
    void Date_Set() override;
};

}  // namespace tarvo
