/*
 * Each OfficeService call on CashOffice is forwarded to the tarvo free function of the same name;
 * the completion callback of Communicate is moved on unchanged.
 */
#include "office/office_service.h"

#include <utility>

#include "office/cash_office.h"
#include "office/communication.h"
#include "office/opening.h"

namespace tarvo {

bool CashOffice::SaleCancel_Save() { return tarvo::SaleCancel_Save(); }
void CashOffice::Logout(Sale& sale) { tarvo::Logout(sale); }
void CashOffice::Communicate(Sale& sale, const CommRequest& request, std::function<void(const CommOutcome&)> then) {
    tarvo::Communicate(sale, request, std::move(then));
}
void CashOffice::Date_Set() { tarvo::Date_Set(); }

}  // namespace tarvo
