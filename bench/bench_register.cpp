// The register window's receipt grid, redrawn after every change of the sale.
#include <benchmark/benchmark.h>

#include <string>

#include "config/settings.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "once.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "register/program_services.h"
#include "sale/sale.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "screen/receipt_area.h"
#include "screen/receipt_grid.h"
#include "screen/screen_model.h"

namespace {
using namespace tarvo;

// A full sale: 400 lines, every fifth with a note, some returned.
void FillSale() {
    // Starts from an empty SaleState. Notes are written only on every fifth line, so the other
    // lines rely on this reset to stay without one.
    CurrentSale().MutableState() = SaleState{};
    for (int i = 1; i <= kMaxSaleLines; ++i) {
        CurrentSale().MutableState().lines[i].description = "Product number " + std::to_string(i);
        CurrentSale().MutableState().lines[i].taxFlags = "GP ";
        // Every seventh line is a return of 1.5 units; the other lines sell 2.
        CurrentSale().MutableState().lines[i].quantity = i % 7 == 0 ? -1.5 : 2;
        CurrentSale().MutableState().lines[i].unitPrice = Money::FromCents(199 + 37 * i);
        CurrentSale().MutableState().lines[i].extension = Money::FromCents((i % 7 == 0 ? -3 : 4) * (199 + 37 * i) / 2);
        CurrentSale().MutableState().lines[i].hasNote = i % 5 == 0;
        if (CurrentSale().State().lines[i].hasNote)
            CurrentSale().MutableState().lines[i].note = "note of line " + std::to_string(i);
    }
    CurrentSale().MutableState().itemCount = kMaxSaleLines;
}

void BM_ReceiptDisplay(benchmark::State& state) {
    Setup_Initialize(gSettings);
    ScreenModel screen;
    ManualTimers timers;
    ManualClock clock;
    RegisterServices services;
    RegisterKeyHandlers registerKeys;
    RegisterSaleObserver saleEvents;
    // The context holds pointers to these stack locals, which is why it is cleared again at the
    // end of the function.
    Reg() = RegisterContext{&screen, &timers, &clock, &services, ""};
    Reg().services.keys = &registerKeys;
    Reg().services.saleObserver = &saleEvents;
    RegisterState_Reset();
    FillSale();
    // Called once before the loop, so only Receipt_Display is timed.
    Receipt_Show(CurrentSale().State());
    int top = 1;
    for (auto _ : state) {
        // The newest lines as after an entry, and scrolled positions in turn.
        Reg().receipt.topLine = top;
        Receipt_Display(Reg().receipt, CurrentSale().State());
        // For example, a top of 381 gives 381 + 36 = 417, and 417 % 394 + 1 = 24.
        top = (top + 36) % (kMaxSaleLines - 6) + 1;  // 1..394: row 7 never past the sale
    }
    // Reading a cell after the loop keeps the redraws from being optimised away.
    benchmark::DoNotOptimize(screen.Text({Control::Rt_Description, 7}));
    Reg() = RegisterContext{};
}
BENCHMARK(BM_ReceiptDisplay)->Repetitions(tarvo::bench::Times(5))->ReportAggregatesOnly(true);

}  // namespace
