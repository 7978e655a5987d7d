// The register window's button groups that a step of the sale presses for
// the cashier (a department page after a sale, the client key after a client
// number, the Total key after an approved card). The register folder
// implements them (see register/register_keys.h); the stand-ins do nothing.
// Each key is handed the sale its caller works on; the kernel only passes it
// on.
#pragma once

namespace tarvo {

class Sale;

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
