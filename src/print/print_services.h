// Printing and the customer devices behind their service interfaces: what
// the sale engine and the register reach through Printing() and Devices().
#pragma once
#include "kernel/device_interface.h"
#include "kernel/print_interface.h"

namespace tarvo {

class PrintingImpl final : public PrintService {
public:
    void Printer_Open() override;
    void Printer_Line(int newLine, int code, const std::string& text) override;
    void Printer_Close(bool closeHandle) override;
    tarvo::PrintStatus PrintStatus() const override;
    void Printout_Spooled(std::function<void()> print, std::function<void()> done) override;
    void PrintToScreen_End() override;
    void Item_PrintLine(const SaleLine& line) override;
};

class CustomerDevices : public DeviceService {
public:
    void Customer_Greeting() override;
    void Customer_Total(Money balanceDue, Money change, int lineCount) override;
    void Customer_PriceChecker(const std::string& text, const std::string& price) override;
    std::int16_t DisplayError() const override;
    bool Scale_Open(Sale& sale, std::function<bool(double)> weighed) override;
    void Scale_Close() override;
};

}  // namespace tarvo
