/*
 * Counts nested key holds in gReg.gKeysHeld and answers any key that arrives while a hold, a card
 * request or a key-holding session is active. Each Keys_Hold must be paired with one Keys_Release.
 */
#include "sale/key_hold.h"

#include "common/money.h"
#include "config/settings.h"
#include "data/comm_result.h"
#include "data/comm_state.h"
#include "kernel/register_state.h"
#include "sale/sale_start.h"
#include "screen/messages.h"

namespace tarvo {

namespace {
constexpr int kRefusalSeconds = 5;
}  // namespace

void AllKeys_Lock() {
    const Money typed = gReg.gEnteredAmount;
    // Buttons_Lock runs with a one-unit entered amount to get its full lock level, and the
    // cashier's typed amount is restored afterwards.
    gReg.gEnteredAmount = Money::FromUnits(1);
    Buttons_Lock();
    gReg.gEnteredAmount = typed;
}

void Keys_Hold() {
    ++gReg.gKeysHeld;
    AllKeys_Lock();
}

void Keys_Release(KeysAfter after) {
    // The counter stops at zero, so an unmatched release leaves it at zero.
    if (gReg.gKeysHeld > 0) --gReg.gKeysHeld;
    if (after == KeysAfter::Unlocked) Buttons_Unlock();
}

bool Keys_Held() { return gReg.gKeysHeld > 0 || gReg.gCardBusy || gComm.gSessionHoldsKeys; }

bool Keys_Refuse() {
    // A card request alone returns false and shows nothing. In every other case the function
    // returns true and shows either the session's message or the general wait message.
    if (gReg.gCardBusy && !gComm.gSessionHoldsKeys && gReg.gKeysHeld == 0) return false;
    MessageLine_Show(gComm.gSessionHoldsKeys ? CommResult_Message(CommResult::NotRun)
                                             : Msg(Message::RequestInProgressPleaseWait),
                     kRefusalSeconds);
    return true;
}

}  // namespace tarvo
