// A long day on the real register window: the demo store (its back office
// a loopback port that refuses, so its interval sessions run and fail at
// once), a cashier ringing 2,000 sales of 1 to 5 lines through the window's
// keys as fast as it takes them, each paid in cash and its receipt closed.
// Reports the process's resident memory at sale 100 and at the last sale:
// a till that runs all day is as small at closing as after its first sales.
// Offscreen, in the style the program draws in.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "data/data_state.h"
#include "data/log.h"
#include "demo_copy.h"
#include "kernel/register_state.h"
#include "once.h"
#include "register/screen_actions.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "ui/app_controller.h"
#include "ui/register_layout.h"

namespace {
using namespace tarvo;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Products of the demo sold by the unit (no scale).
constexpr const char* kCodes[] = {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009", "1010",
                                  "3001", "3002", "3003", "3004", "4001", "4002", "4003", "4004", "4005", "5002"};

class Register {
public:
    bool Open() {
        if (!offline_.Bound() || !CopyDemoStore(dir_.Path(), offline_.Port())) return false;
        app_ = std::make_unique<ui::AppController>(dir_.Path(), nullptr);
        app_->Context().internet.url = offline_.Url();
        app_->Start();
        if (!QTest::qWaitFor([&] { return app_->Register() && app_->Register()->isVisible(); }, 30000)) return false;
        entry_ = app_->Register()->findChild<QLineEdit*>(ui::ControlObjectName(kEntryBox));
        cash_ = app_->Register()->findChild<QPushButton*>(ui::ControlObjectName(SoftKey(1)));
        if (!entry_ || !cash_) return false;
        Type("1111");
        Type("100");
        return gReg.gCashierIndex == 1;
    }
    ~Register() {
        app_.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }
    void Type(const std::string& text) {
        QTest::keyClicks(entry_, QString::fromStdString(text));
        QTest::keyClick(entry_, Qt::Key_Return);
    }
    // One sale of 1 to 5 lines (some with a quantity), paid in cash, its
    // receipt shown and closed: false when the register did not take it.
    bool Sale(int n) {
        const int lines = 1 + n % 5;
        for (int i = 0; i < lines; ++i) {
            const std::string code = kCodes[(n * 7 + i * 3) % std::size(kCodes)];
            Type(i == 1 && n % 3 == 0 ? "2*" + code : code);
        }
        QTest::keyClick(entry_, Qt::Key_F2);
        QTest::mouseClick(cash_, Qt::LeftButton);  // the whole balance
        QTest::keyClick(entry_, Qt::Key_F1);
        if (!gSaleSave.gSaleFinished) return false;
        QTest::keyClick(entry_, Qt::Key_Return);  // the receipt closed
        if (!QTest::qWaitFor([] { return !gSaleSave.gSaleFinished; }, 20000)) return false;
        // The window draws what the sale changed, as between a cashier's keys.
        QApplication::processEvents();
        return true;
    }

private:
    TestDir dir_;
    ClosedPort offline_;
    std::unique_ptr<ui::AppController> app_;
    QLineEdit* entry_ = nullptr;
    QPushButton* cash_ = nullptr;
};

void BM_DayOfSales_ResidentMemory(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Register reg;
        if (!reg.Open()) {
            state.SkipWithError("the demo register did not open");
            return;
        }
        double at100 = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int n = 1; n <= sales; ++n) {
            if (!reg.Sale(n)) {
                state.SkipWithError(("sale " + std::to_string(n) + " was not saved").c_str());
                return;
            }
            if (n == 100) at100 = ResidentMegabytes();
            if (n % 250 == 0) std::fprintf(stderr, "sale %d: %.1f MB resident\n", n, ResidentMegabytes());
        }
        const double atEnd = ResidentMegabytes();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["rss_sale_100_MB"] = at100;
        state.counters["rss_last_sale_MB"] = atEnd;
        state.counters["rss_growth_MB"] = atEnd - at100;
        state.counters["ms_per_sale"] = 1000.0 * seconds / sales;
    }
}
// In the test command a day of 120 sales: past the 100th, where the growth is
// measured from.
BENCHMARK(BM_DayOfSales_ResidentMemory)
    ->Arg(tarvo::bench::Size(2000, 120))
    ->Iterations(tarvo::bench::Times(1))
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A box is printed, never waited on.
    qputenv("TARVO_NONINTERACTIVE", "1");
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
