// The transfer's connection before a session as a register test scripts it
// (the real one, SessionTransfer, is tested on a loopback check address and
// dial commands of its own): the Internet check answers `online`; offline,
// the dial settings file is read when there is one (`dialSettings`: 1 read,
// 2 missing) and the dial-up then answers `dialResult` (1 connected, 3
// failed). Each step taken is handed to `step` by its name (Internet_Check,
// ReadDialSettings, RasDialConnect, RasDialHangUp); every answer comes at
// once, on this thread, gComm.gInternetAvailable set as the transfer sets it.
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "data/comm_state.h"
#include "kernel/transfer_interface.h"

namespace tarvo {

struct ScriptedConnection {
    bool online = true;
    int dialSettings = 2;
    int dialResult = 3;
    std::function<void(const std::string&)> step = [](const std::string&) {};

    void Connect(const std::function<void(ConnectResult)>& done) const {
        step("Internet_Check");
        gComm.gInternetAvailable = online;
        if (online) return done(ConnectResult::Online);
        step("ReadDialSettings");
        if (dialSettings != 1) return done(ConnectResult::NoDialSettings);
        step("RasDialConnect");
        done(dialResult == 1 ? ConnectResult::Dialled : ConnectResult::DialFailed);
    }
    void Check(const std::function<void(bool)>& done) const {
        step("Internet_Check");
        gComm.gInternetAvailable = online;
        done(online);
    }
    void HangUp(const std::function<void()>& done) const {
        step("RasDialHangUp");
        done();
    }
};

}  // namespace tarvo
