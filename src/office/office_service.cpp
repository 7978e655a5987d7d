#include "office/office_service.h"

#include <utility>

#include "office/cash_office.h"
#include "office/communication.h"
#include "office/opening.h"

namespace tarvo {

bool CashOffice::SaleCancel_Save() { return tarvo::SaleCancel_Save(); }
void CashOffice::Logout() { tarvo::Logout(); }
// A session the layers below ask for holds no sale (their interface cannot
// name it): it runs over the register's sale.
void CashOffice::Communicate(const CommRequest& request, std::function<void(const CommOutcome&)> then) {
    tarvo::Communicate(CurrentSale(), request, std::move(then));
}
void CashOffice::Date_Set() { tarvo::Date_Set(); }

}  // namespace tarvo
