/*
 * Connects the sale engine's print and device service interfaces to the print layer. Each method
 * forwards its arguments unchanged to the free function of the same name. The two status readers
 * return the shared globals gPrint.gPrintStatus and gDisplay.gDisplayError, so they report what
 * the last printer or display operation left there.
 */
#include "print/print_services.h"

#include <utility>

#include "print/count_tickets.h"
#include "print/pole_display.h"
#include "print/printer_output.h"
#include "print/scale.h"
#include "sale/sale_state.h"

namespace tarvo {

void PrintingImpl::Printer_Open() { tarvo::Printer_Open(); }
void PrintingImpl::Printout_Spooled(std::function<void()> print, std::function<void()> done) {
    tarvo::Printout_Spooled(std::move(print), std::move(done));
}
void PrintingImpl::Printer_Line(int newLine, int code, const std::string& text) {
    tarvo::Printer_Line(newLine, code, text);
}
void PrintingImpl::Printer_Close(bool closeHandle) { tarvo::Printer_Close(closeHandle); }
// Describes only the last printer operation; after Printout_Spooled it is final once that batch's
// completion has run.
PrintStatus PrintingImpl::PrintStatus() const { return gPrint.gPrintStatus; }
// A register that prints on its screen goes on doing so from sale to sale.
void PrintingImpl::PrintToScreen_End() { gPrint.gPrintToScreen = gPrint.gScreenIsPrinter; }
void PrintingImpl::Item_PrintLine(const SaleLine& line) { tarvo::Item_PrintLine(line); }

void CustomerDevices::Customer_Greeting() { tarvo::Customer_Greeting(); }
void CustomerDevices::Customer_Total(Money balanceDue, Money change, int lineCount) {
    tarvo::Customer_Total(balanceDue, change, lineCount);
}
void CustomerDevices::Customer_PriceChecker(const std::string& text, const std::string& price) {
    tarvo::Customer_PriceChecker(text, price);
}
// 0 or 1 for the last display operation only; each display call clears it when it starts.
std::int16_t CustomerDevices::DisplayError() const { return gDisplay.gDisplayError; }
bool CustomerDevices::Scale_Open(Sale& sale, std::function<bool(double)> weighed) {
    return tarvo::Scale_Open(sale, std::move(weighed));
}
void CustomerDevices::Scale_Close() { tarvo::Scale_Close(); }

}  // namespace tarvo
