// What the transfer subsystem offers the rest of the register: one session
// with the back office (sends, downloads, the resend of every file) and the
// Internet check and dial-up around it. The cash office's Communicate wraps
// a session with the dial-up and the logout. The stand-in runs nothing and
// reports success, as a register without a back office would: it is always
// online and never dials.
#pragma once
#include <cstdint>
#include <functional>

#include "data/comm_state.h"

namespace tarvo {

// How the connection before a session ended (Connect_Start); the values are
// the numbers the dial-up has always reported.
enum class ConnectResult : std::int16_t {
    Online = 0,          // the Internet answered, nothing dialled
    Dialled = 1,         // the dial-up brought it up
    NoDialSettings = 2,  // offline, and no dial settings file
    DialFailed = 3,      // offline, and the dial-up failed
};
inline bool Connected(ConnectResult result) {
    return result == ConnectResult::Online || result == ConnectResult::Dialled;
}

class TransferService {
public:
    virtual ~TransferService() = default;

    // Starts one session of `mode` (a CommMode) with its window shown unless
    // `hidden`; `done` gets how it ended and whether product or client
    // masters arrived, on the user-interface thread once it has ended (at
    // once when it runs on this thread).
    virtual void Session_Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) = 0;

    // The connection before a session, without waiting on this thread: the
    // Internet check and, when it does not answer, the dial-up (until the
    // Internet answers) with the dial settings file read into
    // gComm.gDialEntry, gDialUser and gDialPassword. `done` runs on the
    // user-interface thread with how it ended (ConnectResult);
    // gComm.gInternetAvailable and, once they were used, the dial values are
    // set just before it.
    virtual void Connect_Start(std::function<void(ConnectResult)> done) = 0;
    // Hangs gComm.gDialEntry up, then `done` on the user-interface thread.
    virtual void HangUp_Start(std::function<void()> done) = 0;
    // The Internet check alone, without waiting on this thread: `done` runs
    // on the user-interface thread with its answer, gComm.gInternetAvailable
    // set just before.
    virtual void InternetCheck_Start(std::function<void(bool)> done) = 0;
};

}  // namespace tarvo
