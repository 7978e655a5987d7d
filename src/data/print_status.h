// How the last printout ended (gPrint.gPrintStatus, and what the printing
// service reports). Each keeps the number the printer code has always used.
#pragma once
#include <cstdint>

namespace tarvo {

enum class PrintStatus : std::int16_t {
    Printed = 0,       // printed, or nothing to do (printing switched off by the setting)
    NotOpened = 1,     // the output could not be opened or used
    FailedMidway = 2,  // an error in the middle of a printout
    NotClosed = 3,     // the output could not be closed, or the spooler refused the job
    Off = 5,           // printing is switched off
};

}  // namespace tarvo
