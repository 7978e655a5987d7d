// How a communication session ended, and what the cashier is told when it
// failed.
#pragma once
#include <cstdint>
#include <string>

namespace tarvo {

// The values are the numbers the session has always reported.
enum class CommResult : std::int16_t {
    Done = 0,        // the session ran to its end
    NoInternet = 1,  // no Internet after the tries, or no dial-up
    NoLogin = 2,     // no host took the login
    SendFailed = 3,  // a file could not be sent or marked (the log says which)
    // Not a session's report: Communicate was refused because another
    // session was running, and nothing was tried.
    NotRun = 4,
};

// The message for a session that ended with `result` (not Done), in the
// language of the settings: NoInternet "Internet Connection Is Not
// Available"; NoLogin "Unable to Connect to QZ Server"; SendFailed "Sending
// to the Server Failed - See Log" (the program log names the file and the
// reason); NotRun "Communicating with the Server, Please Wait", as the keys
// refused during a session say.
std::string CommResult_Message(CommResult result);

}  // namespace tarvo
