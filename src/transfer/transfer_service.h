// The transfer subsystem behind its service interface: a session runs on the
// communication session the program was given (the download-only session
// until the full transfer lands); the Internet check and the dial-up use this
// machine's configuration.
#pragma once
#include "data/comm_state.h"
#include "kernel/transfer_interface.h"
#include "platform/background_runner.h"
#include "platform/internet.h"
#include "transfer/dialup.h"

namespace tarvo {

class SessionTransfer final : public TransferService {
public:
    // The session to run; none: every session succeeds doing nothing.
    CommunicationSession* session = nullptr;
    // How this machine tests the Internet and dials; none: the defaults (a
    // public web page, no dial commands).
    const InternetCheckConfig* internet = nullptr;
    const DialCommands* dial = nullptr;
    // Where the check and the dial-up wait (the sessions' worker), which
    // hands them the program's stop; none: the register's runner.
    BackgroundRunner* runner = nullptr;

    void Session_Start(CommMode mode, bool hidden, std::function<void(const CommOutcome&)> done) override;
    // On `runner` or the register's background runner (at once without
    // either): the check and the dial-up on the worker with copies of this
    // machine's configuration and the dial settings file (Files/Dial.Set of
    // the register's program folder), gComm written on completion.
    void Connect_Start(std::function<void(ConnectResult)> done) override;
    void HangUp_Start(std::function<void()> done) override;
    void InternetCheck_Start(std::function<void(bool)> done) override;

private:
    InternetCheckConfig Internet() const { return internet ? *internet : InternetCheckConfig{}; }
    DialCommands Dial() const { return dial ? *dial : DialCommands{}; }
};

}  // namespace tarvo
