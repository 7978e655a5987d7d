// The sales receipt of a full sale: 400 item lines (weighed, several-unit and
// noted lines among them), three tenders with a card, read back from the
// invoice files and printed to the capture backend.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "once.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "register/program_services.h"
#include "run_folder.h"
#include "sale/sale.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/screen_model.h"

namespace {
using namespace tarvo;

// Overwrites the record from 1-based column `col` with `text` and returns the changed copy; for
// example, Field(r, 12, "KEY100001") fills indexes 11 to 19, and the record keeps its 273
// characters while the text fits.
std::string Field(std::string record, std::size_t col, const std::string& text) {
    record.replace(col - 1, text.size(), text);
    return record;
}

// Settings and text tables are set up before the register context and sale state are reset, so the
// sale built below starts from empty state.
void BM_ReceiptPrint(benchmark::State& state) {
    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock{LocalTime{2026, 12, 9, 10, 30, 0}};
    RegisterServices services;
    RegisterKeyHandlers registerKeys;
    RegisterSaleObserver saleEvents;
    Setup_Initialize(gSettings);
    FillTextTables(gConstants.tables);
    Reg() = RegisterContext{&screen, &timers, &clock, &services, ""};
    Reg().services.keys = &registerKeys;
    Reg().services.saleObserver = &saleEvents;
    RegisterState_Reset();
    gReg.gLoggedOut = false;
    gReg.gBusinessDate = "20261209";
    CurrentSale().MutableState() = SaleState{};

    const std::string folder = bench::EmptyRunFolder("tarvo-bench-print");
    std::filesystem::create_directories(folder + "/Data");
    std::filesystem::create_directories(folder + "/Files");
    SetTerminalPaths(gConstants.paths, folder, "1234567");
    ProgramLog().Open(folder + "/Files/1234567.LOG");
    gTerminalNumber = "1234567";
    {
        // The product file is written inside its own scope so the stream is closed and flushed
        // before Parse_FileProduct reads it.
        std::ofstream prd(folder + "/Files/1234567.PRD", std::ios::binary);
        for (int i = 1; i <= kMaxSaleLines; ++i) {
            std::string r(273, ' ');
            r = Field(r, 1, std::to_string(200000 + i));
            r = Field(r, 12, "KEY" + std::to_string(100000 + i));
            r = Field(r, 60, "Product number " + std::to_string(i));
            r = Field(r, 90, i % 2 ? "11 " : "1  ");
            r = Field(r, 175, i % 13 == 0 ? "2" : "1");
            // Every seventh product gets an 'S' at index 8; these are the same lines that get the
            // fractional quantity below.
            if (i % 7 == 0) r[8] = 'S';
            prd << r << "\r\n";
        }
    }
    Parse_FileProduct();

    SaleState& s = CurrentSale().MutableState();
    Money subtotal;
    // Sale lines are indexed from 1 to kMaxSaleLines, and index 0 is never filled.
    for (int i = 1; i <= kMaxSaleLines; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.lines[k].key = "KEY" + std::to_string(100000 + i);
        s.lines[k].product = std::to_string(200000 + i);
        s.lines[k].unitPrice = Money::FromCents(99 + 37 * i);
        s.lines[k].listPrice = s.lines[k].unitPrice;
        // Every seventh line takes 1.235, and the others take 1 to 3 (1 + i % 3).
        s.lines[k].quantity = i % 7 == 0 ? 1.235 : 1 + i % 3;
        if (i % 9 == 0) {
            s.lines[k].note = "Discount 10%";
            s.lines[k].hasNote = true;
        }
        // The subtotal uses the whole count 1 + i % 3 on every line, the seventh lines included;
        // for i = 1 that is 136 cents × 2 = 272.
        subtotal += Money::FromCents((99 + 37 * i) * (1 + i % 3));
    }
    s.itemCount = kMaxSaleLines;
    s.subtotal = subtotal;
    s.tax1 = Money::FromUnits(100);
    s.total = subtotal + s.tax1;
    gSettings.PaymentTypes[1].Code = "1";
    gSettings.PaymentTypes[1].Name1 = "Cash";
    gSettings.PaymentTypes[4].Code = "4";
    gSettings.PaymentTypes[4].Name1 = "Visa";
    // Entry 0 is unused, payments 1 and 3 take code "1" (named Cash above), and payment 2 takes
    // "4" (Visa).
    const char* types[] = {"", "1", "4", "1"};
    for (std::size_t t = 1; t <= 3; ++t) s.payments[t].type = types[t];
    s.payments[1].amount = Money::FromUnits(100);
    s.payments[2].amount = Money::FromUnits(200);
    s.payments[2].entryKind = CardEntry::Keyed;
    s.payments[2].cardNumber = "4111111111111111";
    s.payments[2].cardExpiry = "1227";
    s.payments[2].reference = "123456";
    // The first two payments make 300, so the three sum to total + 5, which matches `paid` and the
    // change of 5.
    s.payments[3].amount = s.total - Money::FromUnits(300) + Money::FromUnits(5);
    s.paymentCount = 3;
    s.paid = s.total + Money::FromUnits(5);
    s.change = Money::FromUnits(5);
    // The sale must be saved before printing, because the receipt is read back from what was
    // saved.
    if (!Sale_Save(CurrentSale())) state.SkipWithError("sale not saved");

    gSettings.gPrinterType = PrinterType::Com1;
    gSettings.gWidePaper = 1;
    gSettings.gPrintOption811 = true;
    PrinterCodes_Load();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new capture on each run means `bytes` holds one receipt's output only.
        PrinterCapture cap;
        Receipt_Print(CurrentSale());
        if (gPrint.gPrintStatus != PrintStatus::Printed) state.SkipWithError("receipt not printed");
        bytes = cap.bytes.size();
        benchmark::DoNotOptimize(cap.bytes.data());
    }
    // This reports the size of the last run's receipt.
    state.counters["bytes"] = static_cast<double>(bytes);
    // The printer is turned off and the context cleared so that later benchmarks in the binary do
    // not print or use this screen.
    gSettings.gPrinterType = PrinterType::Off;
    Reg() = RegisterContext{};
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReceiptPrint)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(tarvo::bench::Times(5))
    ->ReportAggregatesOnly(true);

}  // namespace
