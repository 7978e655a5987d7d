/*
 * Prints the settlement report on the receipt printer from a SettlementOutcome once the printer
 * has been opened and is printing. The header block comes from Header_Print and the shared line
 * helpers, then one outcome block chosen by card status and back-end, with the answer split into
 * lines by MessageLines. A printer error partway through abandons the printout instead of closing
 * it.
 */
#include "card/settlement_report.h"

#include <exception>

#include "card/card_status.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "kernel/register_state.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/report_header.h"

namespace tarvo {

namespace {

using namespace print_text;

std::string PadTo(const std::string& s, long width) { return s + Blanks(width - Len(s)); }

// The last two decimal digits, zero-filled: 7 gives "07", 123 gives "23".
std::string TwoDigits(int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

// The answer's lines, one printed line each.
void MessageLines(const std::string& message) {
    // A CR LF pair is one break, a lone CR or LF one each: "A\r\nB" prints A and B, "A\n\nB"
    // prints A, an empty line and B, and an empty message prints one empty line.
    std::size_t at = 0;
    while (true) {
        const std::size_t end = message.find_first_of("\r\n", at);
        Line(message.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
        if (message[end] == '\r' && at < message.size() && message[at] == '\n') ++at;
    }
}

}  // namespace

void Settlement_Print(const SettlementOutcome& o) {
    if (Printer_IsOff("Settlement_Print")) return;
    Printer_Open();
    // Printer_Open reports only through gPrint.gPrintStatus, so anything but Printed ends here
    // with nothing printed.
    if (gPrint.gPrintStatus != PrintStatus::Printed) return;
    const std::string shortRule(40, '-');
    const std::string rule(gSettings.gWidePaper == 1 ? 50 : 40, '-');
    try {
        Line(shortRule);
        Title(Msg(Message::SettlementReport));
        Line(shortRule);
        Header_Print();
        Line("Date:     " + o.dateText);
        const LocalTime now = Printout_Now();
        Line(PadTo(Msg(Message::Time), 10) + TwoDigits(now.hour) + ":" + TwoDigits(now.minute));
        Line("Terminal: " + gTerminalNumber);
        const auto cashier = static_cast<std::size_t>(gReg.gCashierIndex);
        // A cashier line only while someone is logged in with an index above 0 inside the cashier
        // table.
        if (!gReg.gLoggedOut && gReg.gCashierIndex > 0 && cashier < gData.CashierTable.size())
            Line(PadTo(Msg(Message::Cashier), 10) + gData.CashierTable[cashier].CashierName);
        Line(rule);
        Line("");
        if (o.status == CardStatus::Approved) {
            Line(Msg(Message::SettlementSuccessful));
            MessageLines(o.message);
        } else if (o.status == CardStatus::SettlementTimedOut) {
            Line(Msg(Message::SettlementTimedOut) + " " + o.timeoutRun + " Seconds");
        } else if (o.status == card::FileStatus::Refused || o.backend != CardBackend::ExchangeFiles) {
            Line(Msg(Message::SettlementFailed));
            MessageLines(o.message);
        }
        Print_Check();
        Printer_Close(true);
    } catch (const std::exception&) {
        Printout_Abandon("Settlement_Print: Printer error in middle of printing");
    }
}

}  // namespace tarvo
