/*
 * Prints the heading of the automatic communication log: a title, today's date as MM-DD-YYYY, the
 * time as HH:MM:SS and the terminal number. The printer is checked after each line. If printing is
 * off it returns at once; if the printer does not open, the output is abandoned. A step that
 * throws abandons the printout and marks it failed part-way.
 */
#include "office/comm_log_heading.h"

#include <cstdio>
#include <exception>
#include <string>

#include "config/constants.h"
#include "config/settings.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/report_header.h"

namespace tarvo {
namespace {

constexpr const char* kFailLog = "Communicate_Header: Printer error in middle of printing";

// A number of `digits` digits, zeros in front.
std::string Digits(int n, int digits) {
    char buf[16];
    // Pads with zeros to `digits` places, so Digits(7, 2) gives "07". A wider number is not cut.
    std::snprintf(buf, sizeof buf, "%0*d", digits, n);
    return buf;
}
std::string Two(int n) { return Digits(n, 2); }

}  // namespace

void Communicate_Header() {
    if (Printer_IsOff("Communicate_Header")) return;
    Printer_Open();
    if (gPrint.gPrintStatus != PrintStatus::Printed) {
        Printer_Abandon();
        return;
    }
    try {
        using namespace print_text;
        const LocalTime now = Printout_Now();
        Line("***** " + Msg(Message::AutomaticCommunicationLog) + " *****");
        Print_Check();
        Line("Date:     " + Two(now.month) + "-" + Two(now.day) + "-" + Digits(now.year, 4));
        Print_Check();
        Line(Fit(Msg(Message::Time), 10) + Two(now.hour) + ":" + Two(now.minute) + ":" + Two(now.second));
        Print_Check();
        Line("Terminal: " + gTerminalNumber);
        Print_Check();
        // The output is ended rather than closed, so the log lines printed afterwards follow on
        // the same printout.
        Printer_End();
    } catch (const std::exception&) {
        print_text::Printout_Abandon(kFailLog);
        gPrint.gPrintStatus = PrintStatus::FailedMidway;
    }
}

}  // namespace tarvo
