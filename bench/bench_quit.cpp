// The register's window closed while a session in the background fetches a
// master the back office trickles at 100 bytes a second: on the demo store's
// real window (offscreen), the time from the close to the end of all the
// program does before its process ends (the session stopped, every worker
// joined, the files closed). The goal is under 2 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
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
#include "program_end.h"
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

namespace {

using namespace tarvo;
namespace fs = std::filesystem;

constexpr int kWaitMs = 30000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo register logged in, its session in the background fetching the
// trickled master.
class TrickledMaster {
public:
    TrickledMaster() {
        ResetProgramState();
        RegisterState_Reset();
        gSaleSave = SaleSaveState{};
        gCommSchedule = CommScheduleState{};  // the last one's session never took its mark off
        fs::create_directories(server_ / "Files");
        ok_ = offline_.Bound() && CopyDemoStore(dir_.Path(), offline_.Port());
        if (!ok_) return;
        server_.Write("Files/1234567.PRD", ReadAll(dir_.Path() + "/Files/1234567.PRD").substr(0, 30000));
        ftp_ = std::make_unique<LocalFtpServer>(server_.Path(), "store12", "s3cret", "trickle-get:100");
        app_ = std::make_unique<ui::AppController>(dir_.Path(), nullptr);
        app_->Start();
        ok_ = ftp_->Running() &&
              QTest::qWaitFor([&] { return app_->Register() && app_->Register()->isVisible(); }, kWaitMs);
        if (!ok_) return;
        QLineEdit* entry = app_->Register()->findChild<QLineEdit*>(ui::ControlObjectName(kEntryBox));
        // The start reads the Internet check from the folder: the test's own after it.
        app_->Context().internet.url = internet_.Url();
        ServerValues& s = gConstants.servers;
        s.gFtpHost = ftp_->Host();
        s.gFtpHostAlternate.clear();
        s.gFtpUser = "store12";
        s.gFtpPassword = "s3cret";
        s.gFtpTls = false;
        gSettings.gCommInterval = "999999";
        for (const char* typed : {"1111", "100"}) {
            QTest::keyClicks(entry, typed);
            QTest::keyClick(entry, Qt::Key_Return);
        }
        Communicate(CurrentSale(), {CommMode::Full, true, true}, nullptr);  // as the schedule's tick does
        ok_ = QTest::qWaitFor([&] { return Fetching(); }, kWaitMs);
        if (!ok_) std::fputs(ReadAll(dir_.Path() + "/Files/1234567.LOG").c_str(), stderr);
    }
    ~TrickledMaster() {
        app_.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }
    bool Ok() const { return ok_; }
    bool Fetching() const {
        for (const auto& e : fs::directory_iterator(dir_.Path() + "/Files"))
            if (e.path().filename().string().rfind(".download-", 0) == 0) return true;
        return false;
    }
    double CloseToEnd() { return tarvo::CloseToEnd(app_); }

private:
    TestDir dir_, server_;
    ClosedPort offline_;
    std::unique_ptr<LocalFtpServer> ftp_;
    LocalHttpServer internet_{200};
    std::unique_ptr<ui::AppController> app_;
    bool ok_ = false;
};

void BM_WindowCloseToEnd_TrickledMaster(benchmark::State& state) {
    for (auto _ : state) {
        TrickledMaster store;
        if (!store.Ok()) {
            state.SkipWithError("no session fetched the trickled master");
            break;
        }
        state.SetIterationTime(store.CloseToEnd());
    }
}
BENCHMARK(BM_WindowCloseToEnd_TrickledMaster)
    ->UseManualTime()
    ->Iterations(tarvo::bench::Times(5))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return QtBenchmarkMain(argc, argv); }
