// What the cash office offers the layers below it and the other features:
// the logout, the business date's text, the journal's record of a cancelled
// sale and the communication sessions. The register above calls the office's
// functions directly. Stand-ins do nothing (and report failure where the
// caller reads an outcome); the office folder implements the real ones.
#pragma once
#include <functional>

#include "data/comm_state.h"

namespace tarvo {

// The sale the work is on, handed down by the caller; only passed on here.
class Sale;

class OfficeService {
public:
    virtual ~OfficeService() = default;

    // The business date as printed (gReg.gDateText) from gReg.gBusinessDate.
    virtual void Date_Set() = 0;
    // Ends the shift of the register whose sale is `sale` (office/opening.h).
    virtual void Logout(Sale& sale) = 0;
    // The journal's record of a cancelled sale (type "S": the manager if one
    // is attached, the cashier); false when it could not be written.
    virtual bool SaleCancel_Save() = 0;
    // One communication session as `request` asks, wrapped: dial-up when
    // offline, the session, hang-up, logout when nobody is logged in; then
    // `then` gets its outcome (on the user-interface thread, once the session
    // has ended: a session may wait in the background, so what reads the
    // outcome goes in `then`).
    // `sale` is the sale its caller holds, the one the session ends or waits
    // for.
    virtual void Communicate(Sale& sale, const CommRequest& request,
                             std::function<void(const CommOutcome&)> then = {}) = 0;
};

}  // namespace tarvo
