#include "print/count_tickets.h"

#include <string>

#include "common/numbers.h"
#include "config/settings.h"
#include "data/log.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "print/report_header.h"
#include "sale/sale_state.h"

namespace tarvo {

Money gCountRunningTotal;

namespace {

using namespace print_text;

std::string Rule(std::size_t width) { return std::string(width, '-'); }

}  // namespace

void PhysicalStart_Print(const std::string& businessDateText) {
    if (Printer_IsOff("PhysicalStart_Print")) return;
    Printer_Open();
    if (gPrint.gPrintStatus != PrintStatus::Printed) return;
    ReportHeader_Print(businessDateText);
    Line(Msg(Message::PhysicalInventoryCountStarted));
    Line(Rule(gSettings.gWidePaper == 1 ? 54 : 40));
    Line("");
    // The output stays open; a failed write has already set the status.
}

void Item_PrintLine(const SaleLine& line) {
    // The count's value takes in every counted item, printed or not, so a
    // printer that fails once does not leave later tickets short.
    gCountRunningTotal = CentRoundUp(gCountRunningTotal + line.extension);
    if (Printer_IsOff("Item_PrintLine")) return;
    // Finish the printout still open (the count-start slip, on the spooler
    // still unsent) so that its failure is not lost.
    gPrint.gPrintStatus = PrintStatus::Printed;
    Printer_End();
    const bool earlierFailed = gPrint.gPrintStatus != PrintStatus::Printed;

    Printer_OpenPlain();
    if (gPrint.gPrintStatus == PrintStatus::Printed) {
        const bool wide = gSettings.gWidePaper == 1;
        const Money price = line.unitPrice;
        const Money extension = line.extension;
        const std::string p = price.Format("###,##0.00");
        const std::string e = extension.Format("###,##0.00");
        const std::string t = gCountRunningTotal.Format("##,###,##0.00");

        Line(Fit(line.key, wide ? 16 : 13) + Fit(line.description, wide ? 30 : 20) +
             Right(Num_Text(line.quantity), wide ? 8 : 6));
        Line("@" + Blanks(10 - Len(p)) + "$" + p + "=" + Blanks(10 - Len(e)) + "$" + e + Blanks(14 - Len(t)) + "$" + t);
        Line(Rule(static_cast<std::size_t>(gPrint.gLineWidth)));
    }
    if (gPrint.gPrintStatus != PrintStatus::Printed) {
        ProgramLog().Write(1, "Printer_Open: HandlerPrinterOpen, Unable to open printer port");
        gPrint.gPrintStatus = PrintStatus::NotOpened;
        Printer_Abandon();
    }
    const PrintStatus status = gPrint.gPrintStatus;
    if (gSettings.gPrinterType == PrinterType::Spooler) {
        Printer_End();  // one spooler job per ticket, no feed or cut
    } else {
        Printer_Close(true);
    }
    // Closing never hides an earlier failure.
    if (status != PrintStatus::Printed && gPrint.gPrintStatus == PrintStatus::Printed) gPrint.gPrintStatus = status;
    if (earlierFailed && gPrint.gPrintStatus == PrintStatus::Printed) gPrint.gPrintStatus = PrintStatus::NotClosed;
}

}  // namespace tarvo
