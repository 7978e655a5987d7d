// The inventory documents at the Total key: a purchase of 400 lines with
// costs, retail prices and comments, an order of 400 lines with deposits and
// a stock adjustment of 400 lines, each checked, written and flushed through
// the one document commit. The files grow by one document per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "config/constants.h"
#include "config/settings.h"
#include "config/text_tables.h"
#include "data/log.h"
#include "inventory/adjustments.h"
#include "inventory/orders.h"
#include "inventory/purchases.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "once.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "register/program_services.h"
#include "run_folder.h"
#include "sale/sale.h"
#include "sale/sale_state.h"
#include "screen/screen_model.h"

namespace {
using namespace tarvo;

// A register with no window on a fresh terminal folder.
struct BenchRegister {
    ScreenModel screen;
    ManualTimers timers;
    // The clock is fixed at 10:30 on the same day as the business date set below, so every
    // document is stamped with one steady moment.
    ManualClock clock{LocalTime{2026, 12, 10, 10, 30, 0}};
    RegisterServices services;
    std::string folder;

    explicit BenchRegister(const char* name) {
        Setup_Initialize(gSettings);
        FillTextTables(gConstants.tables);
        // The destructor sets Reg() back to an empty context before these members go, so no
        // pointer to them is left behind.
        Reg() = RegisterContext{&screen, &timers, &clock, &services, ""};
        RegisterState_Reset();
        gReg.gLoggedOut = false;
        gReg.gBusinessDate = "20261210";
        // The Data and Files folders are created before the paths are set and the log is opened,
        // because the log file is written inside Files.
        folder = bench::EmptyRunFolder(name);
        std::filesystem::create_directories(folder + "/Data");
        std::filesystem::create_directories(folder + "/Files");
        SetTerminalPaths(gConstants.paths, folder, "1234567");
        ProgramLog().Open(folder + "/Files/1234567.LOG");
        // The document is filled last, after the register state has been reset.
        FillDocument();
    }
    ~BenchRegister() {
        Reg() = RegisterContext{};
        std::filesystem::remove_all(folder);
    }

    // 400 lines received or counted: costs, retail prices, every fifth line
    // with a comment.
    static void FillDocument() {
        // The sale is reset before it is filled, so nothing from an earlier document stays in it.
        // Lines start at index 1.
        CurrentSale().MutableState() = SaleState{};
        SaleState& s = CurrentSale().MutableState();
        Money subtotal;
        for (int i = 1; i <= kMaxSaleLines; ++i) {
            SaleLine& l = s.lines[static_cast<std::size_t>(i)];
            l.key = "KEY" + std::to_string(100000 + i);
            l.product = std::to_string(200000 + i);
            l.quantity = 1 + i % 12;
            l.unitPrice = Money::FromCents(250 + 13 * i);
            l.listPrice = Money::FromCents(499 + 17 * i);
            l.extension = Money::FromCents((250 + 13 * i) * (1 + i % 12));
            if (i % 5 == 0) {
                l.note = "Back order " + std::to_string(i);
                l.hasNote = true;
            }
            subtotal = subtotal + l.extension;
        }
        // One state holds the fields of all three kinds (vendor, order kind, adjustment direction
        // and reason), so the same document serves the purchase, the order and the adjustment.
        s.itemCount = kMaxSaleLines;
        s.subtotal = s.total = subtotal;
        s.purchaseVendor = "V100";
        s.docType = "1";
        s.docPriority = "2";
        s.docComment = "Weekly delivery";
        s.orderKind = "1";
        s.adjustmentDirection = -1;
        s.adjustmentReason = "4";
        // Payments sit at indices 1 and 2 to match paymentCount 2.
        s.payments[1] = SalePayment{};
        s.payments[1].type = "1";
        s.payments[1].description = "Cash";
        s.payments[1].amount = Money::FromUnits(100);
        s.payments[2] = SalePayment{};
        s.payments[2].type = "4";
        s.payments[2].description = "Card";
        s.payments[2].amount = Money::FromUnits(200);
        s.payments[2].reference = "APPROVED";
        s.paymentCount = 2;
    }
};

void BM_PurchaseSave400Lines(benchmark::State& state) {
    // The document is filled once, so every iteration saves the same document; each benchmark has
    // its own folder, which is removed when the register goes.
    BenchRegister reg("tarvo-bench-purchase");
    for (auto _ : state)
        if (!Purchase_Save(CurrentSale())) state.SkipWithError("purchase not saved");
}
// With ReportAggregatesOnly, only the summary figures over the repetitions are reported.
BENCHMARK(BM_PurchaseSave400Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(tarvo::bench::Times(5))
    ->ReportAggregatesOnly(true);

void BM_OrderSave400Lines(benchmark::State& state) {
    BenchRegister reg("tarvo-bench-order");
    for (auto _ : state)
        if (!Order_Save(CurrentSale())) state.SkipWithError("order not saved");
}
BENCHMARK(BM_OrderSave400Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(tarvo::bench::Times(5))
    ->ReportAggregatesOnly(true);

void BM_AdjustmentSave400Lines(benchmark::State& state) {
    BenchRegister reg("tarvo-bench-adjustment");
    for (auto _ : state) {
        CurrentSale().MutableState().subtotal = -CurrentSale().MutableState().subtotal;  // the save signs it in place
        if (!Adjustment_Save(CurrentSale())) state.SkipWithError("adjustment not saved");
    }
}
BENCHMARK(BM_AdjustmentSave400Lines)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(tarvo::bench::Times(5))
    ->ReportAggregatesOnly(true);

}  // namespace
