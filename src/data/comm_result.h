// What the cashier is told when a communication session has failed.
#pragma once
#include <cstdint>
#include <string>

namespace tarvo {

// The message for a session that ended with gCommResult `result` (not 0),
// in the language of the settings: 1, no Internet: "Internet Connection Is
// Not Available"; 2, no host took the login: "Unable to Connect to QZ
// Server"; 3, a file could not be sent or marked: "Sending to the Server
// Failed - See Log" (the program log names the file and the reason).
std::string CommResult_Message(std::int16_t result);

}  // namespace tarvo
