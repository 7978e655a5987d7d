// The register window's button groups that a step of the sale presses for
// the cashier (a department page after a sale, the client key after a client
// number, the Total key after an approved card). The register folder
// implements them (see register/register_keys.h); the stand-ins do nothing.
// Each key is handed the sale its caller works on; the kernel only passes it
// on.
#pragma once

namespace tarvo {

class Sale;

// The keys that code presses for the cashier, by the index their group's
// handler takes: the System group's page keys (BSys), the register group
// (BReg), the operations group (BOp), and the soft keys of the Mode, Sales
// and Payment pages that a step presses.
namespace SysKey {
inline constexpr int System = 1, Mode = 2, Extras = 3, Print = 4, Special = 5, Sales = 6;
}  // namespace SysKey
namespace RegKey {
inline constexpr int Block = 1, Clear = 2, Quantity = 3, Enter = 4;
}  // namespace RegKey
namespace OpKey {
inline constexpr int VoidLast = 1, Void = 2, ClockInOut = 3, Salesperson = 4, ClientSearch = 5, Client = 6;
}  // namespace OpKey
namespace ModeKey {
inline constexpr int NewClient = 5;
}  // namespace ModeKey
namespace SalesKey {
inline constexpr int SaleDiscountPercent = 16;
}  // namespace SalesKey
namespace PaymentKey {
// The first payment type's key; the key that takes the last tender back.
inline constexpr int First = 1, RemoveLast = 24;
}  // namespace PaymentKey

class RegisterKeysService {
public:
    virtual ~RegisterKeysService() = default;

    virtual void BDep_Click(Sale& sale, int page) = 0;
    virtual void BSys_Click(Sale& sale, int index) = 0;
    virtual void BOp_Click(Sale& sale, int index) = 0;
    // The Total key (mTotalRegister): `sale` or its document finished.
    virtual void mTotalRegister_Click(Sale& sale) = 0;
};

}  // namespace tarvo
