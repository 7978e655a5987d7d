// The program ends while the register's own worker waits on a back office
// that took the request and went silent (the System page's server test, a
// price change): the request gives up with the program, which ends at once
// instead of waiting out the request's time-out (60 s, 90 s), and the next
// start finds nothing half done: the product master as it was, the folder
// free.
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "config/settings.h"
#include "demo_window.h"
#include "kernel/register_context.h"
#include "log_events.h"
#include "online/price_change.h"
#include "online/server_tasks.h"
#include "platform/program_lock.h"
#include "print/labels.h"
#include "register/print_page.h"
#include "sale/sale.h"

namespace tarvo::ui {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the program may take to end; the goal is under 2 s
// (bench_quit_waits measures it), this leaves room for a loaded machine.
constexpr auto kEndsWithin = std::chrono::seconds(5);

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A request of the register's worker, started as its key starts it.
struct Request {
    const char* name;
    std::function<void()> start;
};
void PrintTo(const Request& r, std::ostream* os) { *os << r.name; }

const Request kRequests[] = {
    {"ServerTest", [] { Online_Test_Start(*Reg().runner); }},
    {"PriceChange",
     [] {
         gSettings.gSiteId = "1";
         Online_Service_ChangePrice(*Reg().runner, "1001", "12.5");
     }},
};

class QuitDuringRequestTest : public DemoWindowTest, public ::testing::WithParamInterface<Request> {
protected:
    std::string Master() const { return ReadAll(dir.Path() + "/Files/1234567.PRD"); }
    std::string Log() const { return LogText(ReadAll(dir.Path() + "/Files/1234567.LOG")); }
};

TEST_P(QuitDuringRequestTest, TheWindowsCloseEndsTheRequestAtOnceAndTheNextStartFindsNothingHalfDone) {
    SilentListener backOffice;
    ASSERT_TRUE(backOffice.Bound());
    ServerValues& s = gConstants.servers;
    s.gServerSlot = 1;
    s.gServerHosts[0] = backOffice.HostPort();
    s.gServerUrls[0] = DispatcherUrl(backOffice.HostPort());
    LogIn();
    if (HasFatalFailure()) return;
    const std::string master = Master();
    GetParam().start();
    // The request reached the back office, which keeps it unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backOffice.Received().find("task=") != std::string::npos; }, 20000))
        << "no request reached the back office";
    bool finished = false;
    QObject::connect(app.get(), &AppController::Finished, [&finished](int) { finished = true; });

    const auto closed = Clock::now();
    window->close();
    // What the program does once its event loop has ended.
    Data_CloseAll(gData);
    ProgramLog().Close();
    app.reset();
    ProgramFolder_Unlock();
    const auto took = Clock::now() - closed;
    EXPECT_TRUE(finished);
    EXPECT_LT(took, kEndsWithin);
    std::printf("the register ended %lld ms after the close\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

    // The next start opens on the folder, and finds what the request would
    // have changed unchanged, as after a crash.
    FreshRegisterState();
    app = std::make_unique<AppController>(dir.Path(), nullptr);
    app->Context().internet.url = offline.Url();
    app->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, 20000)) << Log();
    EXPECT_EQ(Master(), master);
    EXPECT_EQ(Log().find("Price change of product"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Requests, QuitDuringRequestTest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& param) { return std::string(param.param.name); });

// Print Label with a class line in label.txt asks the back office about each
// product; the back office took the request and went silent. The key returns
// at once (the request waits on the register's runner, not on the window's
// thread), the window goes on taking events, and its close ends the program
// at once.
using QuitDuringLabelLookupTest = DemoWindowTest;

TEST_F(QuitDuringLabelLookupTest, PrintLabelAsksOffTheWindowsThreadAndTheCloseEndsTheWait) {
    SilentListener backOffice;
    ASSERT_TRUE(backOffice.Bound());
    ServerValues& s = gConstants.servers;
    s.gServerSlot = 1;
    s.gServerHosts[0] = backOffice.HostPort();
    s.gServerUrls[0] = DispatcherUrl(backOffice.HostPort());
    { std::ofstream(dir / "label.txt", std::ios::binary | std::ios::trunc) << "3Class: \r\n"; }
    Label_Read_Setup();
    LogIn();
    if (HasFatalFailure()) return;
    Type("1001");
    ASSERT_EQ(CurrentSale().LineCount(), 1);

    const auto pressed = Clock::now();
    Print_Process(CurrentSale(), 16);
    const auto held = Clock::now() - pressed;
    EXPECT_LT(held, std::chrono::seconds(1)) << "the key held the window's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return backOffice.Received().find("task=1") != std::string::npos; }, 20000))
        << "no product lookup reached the back office";
    // The window's event loop runs while the back office is waited for.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));

    const auto closed = Clock::now();
    window->close();
    Data_CloseAll(gData);
    ProgramLog().Close();
    app.reset();
    ProgramFolder_Unlock();
    const auto took = Clock::now() - closed;
    EXPECT_LT(took, kEndsWithin);
    std::printf("the register ended %lld ms after the close\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

}  // namespace
}  // namespace tarvo::ui
