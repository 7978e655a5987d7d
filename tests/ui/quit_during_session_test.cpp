// The program ends while a session in the background is held by the back
// office (a server that logs in and goes silent, a master trickled at 100
// bytes a second): the session is stopped, the program ends at once and its
// folder is free for the next start; what the stopped session sent is known
// from the outbox, so the next session sends every invoice once. The real
// program's sessions are started at its window, as a cashier starts one,
// never left to the clock's next minute.
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "demo_window.h"
#include "kernel/register_context.h"
#include "log_events.h"
#include "office/communication.h"
#include "platform/process.h"
#include "platform/program_lock.h"
#include "read_text.h"
#include "real_program.h"
#include "test_ftp.h"
#include "test_sale.h"
#include "x_server.h"

namespace tarvo::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kUser[] = "store12";
const char kPassword[] = "s3cret";
// The longest the program may take to end; the goal is under 2 s
// (bench_quit measures it), this leaves room for a loaded machine. Before,
// the program waited out the server: 15 s silent, minutes trickled.
constexpr auto kEndsWithin = std::chrono::seconds(5);
// How long a SIGTERM's end is waited for: past kEndsWithin, so that an end
// too slow is told apart from none.
constexpr auto kEndWaited = kEndsWithin + std::chrono::seconds(5);
// A limit for a session's start and its work on a machine loaded five times
// its cores, not a measure: each wait ends on its event.
constexpr int kSessionWaitMs = 150000;

// How the back office holds a session.
struct Hold {
    const char* name;
    bool trickled;  // a master fetched at 100 bytes a second; else silent after the login
};
const Hold kHolds[] = {{"silent after the login", false}, {"a trickled master", true}};

class QuitDuringSessionTest : public DemoWindowTest, public ::testing::WithParamInterface<Hold> {
protected:
    void SetUp() override {
        // A session an earlier test stopped never took its mark off.
        gCommSchedule = CommScheduleState{};
        DemoWindowTest::SetUp();
    }
    // The cashier logs in and two customers are rung up, paid in cash and
    // saved, with no session to send them.
    void RingTwoSales() {
        gSettings.gCommInterval = "999999";
        Type("1111");
        Type("100");
        ASSERT_EQ(gReg.gCashierIndex, 1);
        for (const char* code : {"1001", "1002"}) {
            Type(code);
            QTest::keyClick(entry, Qt::Key_F2);
            Touch("mDept_1");  // nothing typed: the whole balance in cash
            QTest::keyClick(entry, Qt::Key_F1);
            ASSERT_TRUE(gSaleSave.gSaleFinished) << "the sale was not saved";
            invoices.push_back(gSaleSave.gPrintRecordNo);
            Type("");  // the receipt closed
        }
    }
    // The register in this process ends, as the program does.
    void EndHere() {
        app.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
        ProgramFolder_Unlock();
    }
    // The folder's sessions go to `ftp`, the Internet check to `internet`.
    void PointAt(const LocalFtpServer& ftp) { PointAt(ftp, internet.Url()); }
    void PointAt(const LocalFtpServer& ftp, const std::string& checkUrl) {
        const std::string ini = dir.Path() + "/Tarvo.ini";
        std::istringstream in(ReadAll(ini));
        std::string out, line;
        const std::map<std::string, std::string> values = {{"FtpHost", ftp.Host()},
                                                           {"FtpUser", kUser},
                                                           {"FtpPassword", kPassword},
                                                           {"FtpTls", "0"},
                                                           {"InternetCheckUrl", checkUrl}};
        // The values in place (the one section), the missing ones after it.
        std::map<std::string, std::string> missing = values;
        while (std::getline(in, line)) {
            const auto key = values.find(line.substr(0, line.find('=')));
            if (key != values.end()) {
                line = key->first + "=" + key->second;
                missing.erase(key->first);
            }
            out += line + "\n";
        }
        for (const auto& [key, value] : missing) out += key + "=" + value + "\n";
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << out;
    }
    // The real program in a window on the test's X server.
    std::unique_ptr<RealProgram> StartInWindow() {
        return std::make_unique<RealProgram>(dir.Path(),
                                             std::vector<std::string>{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display()});
    }
    // The register's cashier table is on the back office and not on the
    // register, whatever the last session did: Enter at the login then
    // starts a session of the whole kind (the sales sent, the files
    // fetched), as on a register that has not yet fetched its cashiers.
    void CashiersOnTheBackOfficeOnly() {
        const std::string local = dir.Path() + "/Files/1234567.CSH";
        if (cashiers.empty()) cashiers = ReadAll(local);
        fs::create_directories(server / "Files");
        std::ofstream(server / "Files/1234567.CSH", std::ios::binary | std::ios::trunc) << cashiers;
        fs::remove(local);
    }
    // Enter typed into the program's window (tests/tools/x_type waits for it
    // to take the keyboard) until `begun` says the session it starts has
    // begun: an Enter that came before the register was ready is typed again.
    bool EnterUntil(RealProgram& p, const std::function<bool()>& begun) {
        const auto until = Clock::now() + std::chrono::milliseconds(kSessionWaitMs);
        while (!begun() && p.Running() && Clock::now() < until) {
            RunAndWait({"/usr/bin/env", "DISPLAY=" + x.Display(), TARVO_X_TYPE, std::to_string(p.Pid()), "\n"}, 60000,
                       "", std::stop_token());
            (void)QTest::qWaitFor([&] { return begun() || !p.Running(); }, 10000);
        }
        return begun();
    }
    std::string Settings() const { return dir.Path() + "/Files/1234567.SET"; }
    std::string Log() const { return LogText(ReadAll(dir.Path() + "/Files/1234567.LOG")); }
    int Starts() const { return Count(Log(), "Terminal 1234567 ("); }
    // The register has opened `n` times on the folder.
    bool WaitForStarts(RealProgram& p, int n) {
        return QTest::qWaitFor([&] { return Starts() >= n || !p.Running(); }, kSessionWaitMs) && Starts() >= n;
    }
    // SIGTERM, as a shutdown sends it: the program ends at once and with
    // exit status 0.
    void EndsAtOnce(RealProgram& program) {
        const auto took = program.Terminate(kEndWaited);
        ASSERT_TRUE(took.has_value()) << "the program still runs";
        EXPECT_LT(*took, kEndsWithin);
        std::printf("the program ended %lld ms after SIGTERM\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(*took).count()));
        EXPECT_TRUE(program.ExitedWith(0)) << "wait status " << program.ExitStatus();
    }
    // The back office holding the sessions as `hold` says; the gate file
    // (`Open`) lets a silent one answer again.
    std::unique_ptr<LocalFtpServer> BackOffice(const Hold& hold) {
        fs::create_directories(server / "Files");
        if (hold.trickled)
            server.Write("Files/1234567.PRD", ReadAll(dir.Path() + "/Files/1234567.PRD").substr(0, 30000));
        return std::make_unique<LocalFtpServer>(server.Path(), kUser, kPassword,
                                                hold.trickled ? "trickle-get:100" : "gate:" + gate);
    }
    void Open() { std::ofstream{gate}; }
    // A session in the background has logged in and built its sales upload
    // and waits on the back office (silent), or is fetching the master the
    // back office trickles.
    bool Held(const Hold& hold) const {
        if (!hold.trickled) return fs::exists(dir.Path() + "/Files/1234567.TRA");
        for (const auto& e : fs::directory_iterator(dir.Path() + "/Files"))
            if (e.path().filename().string().rfind(".download-", 0) == 0) return true;
        return false;
    }
    bool WaitUntilHeld(const Hold& hold, const std::function<bool()>& running, int ms) {
        return QTest::qWaitFor([&] { return Held(hold) || !running(); }, ms) && Held(hold);
    }
    std::string LogEnd() const {
        const std::string log = Log();
        return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    std::map<std::string, int> Sent() const { return tarvo::ServerInvoices(server.Path()); }
    std::map<std::string, int> EachOnce() const {
        std::map<std::string, int> m;
        for (int invoice : invoices) {
            char b[16];
            std::snprintf(b, sizeof b, "%07d", invoice);
            m[b] = 1;
        }
        return m;
    }

    TestDir server, scratch;
    ProgramOutput output{dir.Path()};
    std::string gate = scratch / "open";
    XServer x;
    std::string cashiers;
    LocalHttpServer internet{200};
    std::vector<int> invoices;
};

// SIGTERM (a shutdown) while the real program's session in the background
// is held: the program ends at once, a new start opens the register at
// once, and the next session leaves every invoice on the server once.
TEST_P(QuitDuringSessionTest, TheRealProgramEndsAtOnceAndTheNextStartSendsEachInvoiceOnce) {
    const Hold& hold = GetParam();
    ASSERT_TRUE(x.Running()) << "Xvfb";
    RingTwoSales();
    if (HasFatalFailure()) return;
    EndHere();
    const auto ftp = BackOffice(hold);
    ASSERT_TRUE(ftp->Running());
    PointAt(*ftp);
    CashiersOnTheBackOfficeOnly();
    const int starts = Starts();
    {
        const auto first = StartInWindow();
        ASSERT_TRUE(WaitForStarts(*first, starts + 1)) << ReadAll(dir.Path() + ".out");
        ASSERT_TRUE(EnterUntil(*first, [&] { return Held(hold); })) << "no session was held: " << LogEnd();
        ASSERT_NO_FATAL_FAILURE(EndsAtOnce(*first));
    }
    // The next start opens the register at once: the folder is free.
    Open();
    CashiersOnTheBackOfficeOnly();
    const auto next = StartInWindow();
    ASSERT_TRUE(WaitForStarts(*next, starts + 2)) << ReadAll(dir.Path() + ".out");
    EXPECT_EQ(Count(ReadAll(dir.Path() + ".out"), "already running"), 0);
    // Its first session sends what the stopped one left, once.
    EXPECT_TRUE(EnterUntil(*next, [&] { return Sent() == EachOnce(); })) << LogEnd();
    EXPECT_EQ(Sent(), EachOnce());
    if (hold.trickled) {
        // A session fetching the trickled master is stopped at once again.
        ASSERT_TRUE(EnterUntil(*next, [&] { return Held(hold); })) << LogEnd();
        const auto took = next->Terminate(kEndWaited);
        ASSERT_TRUE(took.has_value()) << "the program still runs";
        EXPECT_LT(*took, kEndsWithin);
        EXPECT_EQ(Sent(), EachOnce());
    }
}

// The window closed (a window manager's close) while the register's
// session in the background is held: the session is stopped with the
// window, and the register's own worker has written what it had in hand
// before the program's files close. Before, the program lived on until the
// back office let the session go, and a worker's last log line was lost.
TEST_P(QuitDuringSessionTest, TheWindowsCloseStopsTheSessionAndTheWorkersBeforeTheFilesClose) {
    const Hold& hold = GetParam();
    const auto ftp = BackOffice(hold);
    ASSERT_TRUE(ftp->Running());
    SessionsGoTo(ftp->Host(), kUser, kPassword);
    app->Context().internet.url = internet.Url();
    RingTwoSales();
    if (HasFatalFailure()) return;
    Communicate(CurrentSale(), {CommMode::Full, true, true}, nullptr);  // as the schedule's tick does
    ASSERT_TRUE(WaitUntilHeld(
        hold, [] { return true; }, kSessionWaitMs))
        << "no session was held: " << LogEnd();
    // The register's worker is busy with a request of its own that ends in
    // a log line (a web-shop order that stopped names the order to check).
    // Work the worker has not begun is dropped at the quit, as after a
    // crash; the window closes once this request is in hand.
    std::atomic<bool> begun{false};
    Reg().runner->Post(
        [&begun](std::stop_token) {
            begun = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ProgramLog().Write(1, "the worker's last line");
        },
        nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return begun.load(); }, 30000));
    bool finished = false;
    QObject::connect(app.get(), &AppController::Finished, [&finished](int) { finished = true; });

    const auto closed = Clock::now();
    window->close();
    // What the program does once its event loop has ended.
    ProgramLog().Close();
    app.reset();
    const auto took = Clock::now() - closed;
    EXPECT_TRUE(finished);
    EXPECT_LT(took, kEndsWithin);
    EXPECT_EQ(Count(Log(), "the worker's last line"), 1);
    Open();
}

// SIGTERM while the session's Internet check waits on an address that takes
// the connection and never answers (a dead router, a firewall that drops):
// the check gives up with the program, which ends at once and leaves its
// folder to a start a second later. Before, the program waited out the
// check's tries (10 s each) and that start was refused.
TEST_F(QuitDuringSessionTest, TheRealProgramEndsAtOnceDuringAnInternetCheckThatNeverAnswers) {
    EndHere();
    SilentListener check;
    ASSERT_TRUE(check.Bound());
    const auto ftp = BackOffice(kHolds[0]);
    ASSERT_TRUE(ftp->Running());
    PointAt(*ftp, check.Url());
    CashiersOnTheBackOfficeOnly();
    ASSERT_TRUE(x.Running()) << "Xvfb";
    const int starts = Starts();
    {
        const auto first = StartInWindow();
        ASSERT_TRUE(WaitForStarts(*first, starts + 1)) << ReadAll(dir.Path() + ".out");
        ASSERT_TRUE(EnterUntil(*first, [&] { return check.Accepted() > 0; }))
            << "no session checked the Internet: " << LogEnd();
        ASSERT_TRUE(first->Running());
        ASSERT_NO_FATAL_FAILURE(EndsAtOnce(*first));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    RealProgram next(dir.Path());
    ASSERT_TRUE(WaitForStarts(next, starts + 2)) << ReadAll(dir.Path() + ".out");
    EXPECT_EQ(Count(ReadAll(dir.Path() + ".out"), "already running"), 0);
    Open();
}

INSTANTIATE_TEST_SUITE_P(Holds, QuitDuringSessionTest, ::testing::ValuesIn(kHolds),
                         [](const ::testing::TestParamInfo<Hold>& param) {
                             return std::string(param.param.trickled ? "TrickledMaster" : "SilentServer");
                         });

}  // namespace
}  // namespace tarvo::ui
