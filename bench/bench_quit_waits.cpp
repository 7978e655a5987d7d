// The register's window closed while it waits on a peer that took the
// connection and never answers: a session's Internet check (a dead router,
// a firewall that drops), and a request of the register's own worker (the
// System page's server test on a back office gone silent). On the demo
// store's real window (offscreen), the time from the close to the end of all
// the program does before its process ends (the wait given up, every worker
// joined, the files closed). The goal is under 2 s; before, the check held
// the end up to 30 s and the request 60 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "demo_copy.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "once.h"
#include "online/server_tasks.h"
#include "platform/program_lock.h"
#include "program_end.h"
#include "program_state.h"
#include "qt_bench_main.h"
#include "sale/sale_save.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "test_sale.h"
#include "ui/app_controller.h"
#include "ui/register_layout.h"

namespace {

using namespace tarvo;

constexpr int kWaitMs = 30000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo register logged in, then held by `hold` on the silent peer.
using Hold = std::function<void(ui::AppController&, const SilentListener&)>;

class HeldRegister {
public:
    explicit HeldRegister(const Hold& hold) {
        ResetProgramState();
        RegisterState_Reset();
        gSaleSave = SaleSaveState{};
        gCommSchedule = CommScheduleState{};  // the last one's session never took its mark off
        ok_ = offline_.Bound() && silent_.Bound() && CopyDemoStore(dir_.Path(), offline_.Port());
        if (!ok_) return;
        app_ = std::make_unique<ui::AppController>(dir_.Path(), nullptr);
        app_->Context().internet.url = offline_.Url();
        app_->Start();
        ok_ = QTest::qWaitFor([&] { return app_->Register() && app_->Register()->isVisible(); }, kWaitMs);
        if (!ok_) return;
        QLineEdit* entry = app_->Register()->findChild<QLineEdit*>(ui::ControlObjectName(kEntryBox));
        gSettings.gCommInterval = "999999";
        for (const char* typed : {"1111", "100"}) {
            QTest::keyClicks(entry, typed);
            QTest::keyClick(entry, Qt::Key_Return);
        }
        hold(*app_, silent_);
        ok_ = QTest::qWaitFor([&] { return silent_.Accepted() > 0; }, kWaitMs);
        if (!ok_) std::fputs(ReadAll(dir_.Path() + "/Files/1234567.LOG").c_str(), stderr);
    }
    ~HeldRegister() {
        app_.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
        ProgramFolder_Unlock();
    }
    bool Ok() const { return ok_; }
    double CloseToEnd() { return tarvo::CloseToEnd(app_); }

private:
    TestDir dir_;
    ClosedPort offline_;
    SilentListener silent_;
    std::unique_ptr<ui::AppController> app_;
    bool ok_ = false;
};

void Measure(benchmark::State& state, const Hold& hold) {
    for (auto _ : state) {
        HeldRegister held(hold);
        if (!held.Ok()) {
            state.SkipWithError("nothing waited on the silent peer");
            break;
        }
        state.SetIterationTime(held.CloseToEnd());
    }
}

// A session in the background, as the schedule's tick starts it, checks
// the Internet on the silent address.
void BM_WindowCloseToEnd_HeldInternetCheck(benchmark::State& state) {
    Measure(state, [](ui::AppController& app, const SilentListener& silent) {
        app.Context().internet.url = silent.Url();
        Communicate(CurrentSale(), {CommMode::Full, true, true}, nullptr);
    });
}
BENCHMARK(BM_WindowCloseToEnd_HeldInternetCheck)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(5))
    ->Unit(benchmark::kMillisecond);

// The System page's server test (key 6) on the register's worker, its
// dispatcher silent.
void BM_WindowCloseToEnd_HeldWorkerRequest(benchmark::State& state) {
    Measure(state, [](ui::AppController&, const SilentListener& silent) {
        ServerValues& s = gConstants.servers;
        s.gServerSlot = 1;
        s.gServerHosts[0] = silent.HostPort();
        s.gServerUrls[0] = DispatcherUrl(silent.HostPort());
        Online_Test_Start(*Reg().runner);
    });
}
BENCHMARK(BM_WindowCloseToEnd_HeldWorkerRequest)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(5))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmarkMain(argc, argv); }
