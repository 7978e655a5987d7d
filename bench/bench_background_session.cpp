// The next customer while a session in the background waits on a back
// office that logged in and then hangs: on the demo store's real register
// window (offscreen), the time from Total (F1) to the next scanned line on
// the sale, with the send after each sale (option 012), and with an interval
// session of connection mode "2" that fell due during the sale and starts at
// the next one. The goal is under half a second, no status window shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "demo_copy.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "once.h"
#include "program_state.h"
#include "qt_bench_main.h"
#include "sale/sale_save.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"
#include "test_sale.h"
#include "ui/app_controller.h"
#include "ui/register_layout.h"
#include "ui/session_window.h"

namespace {

using namespace tarvo;

constexpr int kWaitMs = 20000;

// Waits, letting the window's events run, until `done` holds; false after `ms`.
template <class F>
bool WaitFor(F done, int ms = kWaitMs) {
    return QTest::qWaitFor(done, ms);
}

// What starts the session the back office holds.
enum class Sends { AfterEachSale, IntervalPending };

class HungBackOffice {
public:
    explicit HungBackOffice(Sends sends = Sends::AfterEachSale) {
        ResetProgramState();
        RegisterState_Reset();
        gSaleSave = SaleSaveState{};
        ok_ = offline_.Bound() && ftp_.Running() && CopyDemoStore(dir_.Path(), offline_.Port());
        if (!ok_) return;
        app_ = std::make_unique<ui::AppController>(dir_.Path(), nullptr);
        app_->Context().internet.url = internet_.Url();
        app_->Start();
        ok_ = WaitFor([&] { return app_->Register() && app_->Register()->isVisible(); });
        if (!ok_) return;
        entry_ = app_->Register()->findChild<QLineEdit*>(ui::ControlObjectName(kEntryBox));
        ServerValues& s = gConstants.servers;
        s.gFtpHost = ftp_.Host();
        s.gFtpHostAlternate.clear();
        s.gFtpUser = "store12";
        s.gFtpPassword = "s3cret";
        s.gFtpTls = false;
        gSettings.gCommInterval = "999999";
        if (sends == Sends::AfterEachSale) {
            gSettings.gSendAfterSale = true;
        } else {
            gSettings.gConnectionMode = ConnectionMode::Interval;
            gSettings.gCommInterval = "1";
            gSettings.gCommWindowStart = "00:00";
            gSettings.gCommWindowEnd = "23:59";
        }
        Type("1111");
        Type("100");
        ok_ = entry_ && gReg.gCashierIndex == 1;
    }
    ~HungBackOffice() {
        // The back office answers again: the session ends before the register goes.
        std::ofstream opened(gate_);
        static_cast<void>(WaitFor([] { return !gComm.gSessionRunning; }));
        app_.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }
    bool Ok() const { return ok_; }

    void Type(const char* text) {
        QTest::keyClicks(entry_, text);
        QTest::keyClick(entry_, Qt::Key_Return);
    }
    // The sale on the screen paid in cash on the payment page.
    bool Tender() {
        QTest::keyClick(entry_, Qt::Key_F2);
        QPushButton* cash = app_->Register()->findChild<QPushButton*>("mDept_1");
        if (!cash) return false;
        QTest::mouseClick(cash, Qt::LeftButton);
        return TestSale().paymentCount == 1;
    }
    // Total (F1), then the next customer's first scanned line; the time from
    // the key to the line on the sale.
    double TotalThenScan() {
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(entry_, Qt::Key_F1);
        Type("1001");
        if (!WaitFor([] { return !gSaleSave.gSaleFinished && TestSale().itemCount == 1; })) return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bool SessionHung() const { return gComm.gSessionRunning; }
    bool StatusShown() const { return app_->Session() && app_->Session()->isVisible(); }
    // The back office hangs after its login, or answers again.
    void Hang() { std::filesystem::remove(gate_); }
    void Answer() { std::ofstream opened(gate_); }

private:
    TestDir dir_, server_, scratch_;
    std::string gate_ = scratch_ / "open";
    ClosedPort offline_;
    LocalFtpServer ftp_{server_.Path(), "store12", "s3cret", "gate:" + gate_};
    LocalHttpServer internet_{200};
    std::unique_ptr<ui::AppController> app_;
    QLineEdit* entry_ = nullptr;
    bool ok_ = false;
};

// The sale on the screen tendered, then Total and the next customer's first
// line, timed as the iteration's; false (the run skipped, saying why) when
// either could not be done.
bool TimedTotalThenScan(HungBackOffice& store, benchmark::State& state) {
    if (!store.Tender()) {
        state.SkipWithError("the sale could not be tendered");
        return false;
    }
    const double seconds = store.TotalThenScan();
    if (seconds < 0) {
        state.SkipWithError("the next line did not land");
        return false;
    }
    state.SetIterationTime(seconds);
    return true;
}

void BM_ReceiptToNextScannedLine_BackOfficeHung(benchmark::State& state) {
    HungBackOffice store;
    if (!store.Ok()) {
        state.SkipWithError("the demo register did not start");
        return;
    }
    // The first sale starts the send that hangs.
    store.Type("1001");
    if (!store.Tender() || store.TotalThenScan() < 0 || !WaitFor([&] { return store.SessionHung(); })) {
        state.SkipWithError("the first sale did not go through");
        return;
    }
    for (auto _ : state)
        if (!TimedTotalThenScan(store, state)) break;
    state.counters["hung"] = store.SessionHung() ? 1 : 0;
}
BENCHMARK(BM_ReceiptToNextScannedLine_BackOfficeHung)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(20))
    ->Unit(benchmark::kMillisecond);

// Connection mode "2": the interval tick falls while the sale is open, so
// its session waits and starts with the next sale, hidden, against a back
// office that logs in and goes silent. Between the timed stretches the back
// office answers and the session ends, so that every F1 starts a new one.
void BM_ReceiptToNextScannedLine_IntervalSendPending(benchmark::State& state) {
    HungBackOffice store(Sends::IntervalPending);
    if (!store.Ok()) {
        state.SkipWithError("the demo register did not start");
        return;
    }
    store.Type("1001");
    int shown = 0;
    for (auto _ : state) {
        store.Hang();
        // The tick of a new minute, during the sale: the send waits for it.
        gCommSchedule.lastMinute = -1;
        Timer_Comm_Timer();
        if (store.SessionHung()) {
            state.SkipWithError("the tick started a session over the open sale");
            break;
        }
        if (!TimedTotalThenScan(store, state)) break;
        if (store.StatusShown()) ++shown;
        if (!WaitFor([&] { return store.SessionHung(); })) {
            state.SkipWithError("the send that waited did not start");
            break;
        }
        store.Answer();
        if (!WaitFor([&] { return !store.SessionHung(); })) {
            state.SkipWithError("the session did not end once answered");
            break;
        }
    }
    state.counters["status_shown"] = shown;
}
BENCHMARK(BM_ReceiptToNextScannedLine_IntervalSendPending)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(20))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmarkMain(argc, argv); }
