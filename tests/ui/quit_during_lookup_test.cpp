// The program ends while a name lookup is held: the check address, the FTP
// host or the dispatcher given by name, and a name server that takes the
// question and never answers (30 s). The program ends at once, with exit
// code 0, and a start a second after the signal opens on the folder.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "config/constants.h"
#include "demo_copy.h"
#include "demo_window.h"
#include "held_lookup.h"
#include "kernel/register_context.h"
#include "log_events.h"
#include "online/server_tasks.h"
#include "platform/program_lock.h"
#include "print/labels.h"
#include "read_text.h"
#include "real_program.h"
#include "register/print_page.h"
#include "register/system_page.h"
#include "sale/sale.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

const char kUser[] = "store12";
const char kPassword[] = "s3cret";
constexpr auto kEndsWithin = std::chrono::seconds(2);
// How long an end is waited for: past the lookup's 30 s, so that an end
// held by it is told apart from none.
constexpr auto kEndWaited = std::chrono::seconds(40);
constexpr int kWaitMs = 30000;

long long Ms(Steady::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Which wait of the first start meets the held name.
struct Held {
    const char* name;
    bool check;  // the Internet check's address; else the FTP host of the download
};
const Held kHeld[] = {{"InternetCheck", true}, {"SessionConnect", false}};

class QuitDuringLookupTest : public ::testing::TestWithParam<Held> {
protected:
    void SetUp() override {
        ASSERT_TRUE(offline.Bound());
        if (!lookup.Possible()) GTEST_SKIP() << "no mount namespace can be made here (needs CAP_SYS_ADMIN)";
        ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
        // The back office has the terminal's settings file; the register not
        // yet: the start checks the line and fetches it.
        server.Write("Files/1234567.SET", dir.Read("Files/1234567.SET"));
        fs::remove(dir / "Files/1234567.SET");
    }
    void Configure(const std::string& ftpHost, const std::string& checkUrl) {
        std::ofstream(dir / "Tarvo.ini", std::ios::binary | std::ios::trunc)
            << "[Tarvo]\nTerminalNumber=1234567\nFtpHost=" << ftpHost << "\nFtpUser=" << kUser
            << "\nFtpPassword=" << kPassword << "\nFtpTls=0\nInternetCheckUrl=" << checkUrl << "\nPrintToScreen=1\n";
    }
    std::string Log() const { return LogText(ReadAll(dir / "Files/1234567.LOG")); }
    std::string Out() const { return ReadAll(dir.Path() + ".out"); }

    TestDir dir, server, scratch;
    ProgramOutput output{dir.Path()};
    ClosedPort offline;
    HeldLookup lookup{scratch.Path()};
    LocalHttpServer internet{200};
};

TEST_P(QuitDuringLookupTest, TheProgramEndsAtOnceAndAStartASecondAfterOpens) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    ASSERT_TRUE(ftp.Running());
    const std::string name = std::string(kHeldName) + ":" + std::to_string(offline.Port());
    if (GetParam().check)
        Configure(ftp.Host(), "http://" + name + "/check");
    else
        Configure(name, internet.Url());

    RealProgram program(dir.Path(), [this] { return lookup.Enter(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.Asked() || !program.Running(); }, kWaitMs) && lookup.Asked())
        << "the start did not look the name up\n"
        << Out() << Log();
    // The lookup is under way in the resolver's thread.
    QTest::qWait(200);
    const auto signalled = Steady::now();
    program.Signal();
    auto took = program.Ended(std::chrono::seconds(1));
    // A start a second after the signal, on a line that works, opens.
    std::this_thread::sleep_until(signalled + std::chrono::seconds(1));
    Configure(ftp.Host(), internet.Url());
    RealProgram next(dir.Path());
    if (!took) took = program.Ended(kEndWaited);
    ASSERT_TRUE(took.has_value()) << "the program still runs";
    std::printf("the program ended %lld ms after SIGTERM\n", Ms(*took));
    EXPECT_LT(*took, kEndsWithin);
    EXPECT_TRUE(program.ExitedWith(0)) << "wait status " << program.ExitStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count(Log(), "Terminal 1234567 (") > 0 || !next.Running(); }, kWaitMs))
        << Out() << Log();
    EXPECT_TRUE(next.Running()) << Out() << Log();
    EXPECT_EQ(Count(Out(), "Another copy of the register"), 0) << Out();
    const auto ended = next.Terminate(std::chrono::seconds(10));
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(next.ExitedWith(0)) << "wait status " << next.ExitStatus();
}

INSTANTIATE_TEST_SUITE_P(Lookups, QuitDuringLookupTest, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<Held>& param) { return std::string(param.param.name); });

}  // namespace

namespace ui {
namespace {

// The register's worker asks its dispatcher, given by name, for the System
// page's server test; the window closes while the name is looked up. The
// register here runs in the test, its threads (started from this one) in
// the held name server's namespace.
class QuitDuringLookupRequestTest : public DemoWindowTest {
protected:
    void SetUp() override {
        if (!lookup.Possible()) GTEST_SKIP() << "no mount namespace can be made here (needs CAP_SYS_ADMIN)";
        ASSERT_TRUE(lookup.Enter()) << "the test's namespace could not be made";
        DemoWindowTest::SetUp();
    }
    std::string Log() const { return LogText(ReadAll(dir / "Files/1234567.LOG")); }
    // The back office given by the held name.
    void BackOfficeByHeldName() {
        const std::string name = std::string(kHeldName) + ":" + std::to_string(offline.Port());
        ServerValues& s = gConstants.servers;
        s.gServerSlot = 1;
        s.gServerHosts[0] = name;
        s.gServerUrls[0] = DispatcherUrl(name);
    }
    // Closes the window as the person does, then does what the program does
    // once its event loop has ended: the register must end within
    // kEndsWithin of the close.
    void CloseAndEnd() {
        const auto closed = Steady::now();
        window->close();
        Data_CloseAll(gData);
        ProgramLog().Close();
        app.reset();
        ProgramFolder_Unlock();
        const auto took = Steady::now() - closed;
        std::printf("the register ended %lld ms after the close\n", Ms(took));
        EXPECT_LT(took, kEndsWithin);
    }

    TestDir scratch;
    HeldLookup lookup{scratch.Path()};
};

TEST_F(QuitDuringLookupRequestTest, TheWindowsCloseEndsTheRequestAtOnceAndTheNextStartOpens) {
    LogIn();
    if (HasFatalFailure()) return;
    BackOfficeByHeldName();
    Online_Test_Start(*Reg().runner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.Asked(); }, kWaitMs)) << "the request did not look the name up";
    QTest::qWait(200);

    CloseAndEnd();

    FreshRegisterState();
    app = std::make_unique<AppController>(dir.Path(), nullptr);
    app->Context().internet.url = offline.Url();
    app->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, 20000)) << Log();
}

// Print Label with a class line, the back office given by name: the key
// returns at once and the window's close ends the held lookup at once.
TEST_F(QuitDuringLookupRequestTest, PrintLabelsLookupIsHeldOffTheWindowsThreadAndTheCloseEndsIt) {
    { std::ofstream(dir / "label.txt", std::ios::binary | std::ios::trunc) << "3Class: \r\n"; }
    Label_Read_Setup();
    LogIn();
    if (HasFatalFailure()) return;
    Type("1001");
    ASSERT_EQ(CurrentSale().LineCount(), 1);
    BackOfficeByHeldName();
    const auto pressed = Steady::now();
    Print_Process(CurrentSale(), 16);
    EXPECT_LT(Steady::now() - pressed, std::chrono::seconds(1)) << "the key held the window's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.Asked(); }, kWaitMs)) << "the labels did not look the name up";
    QTest::qWait(200);

    CloseAndEnd();
}

// The print server of printer type "6" given by a name the held name server
// is asked about: Printer Test (System key 7) and the drawer kick at a
// cashier's login return at once, the window goes on meanwhile with the
// keys locked, and the outcome shows once the connect's limit has run out;
// a close during the lookup ends the register at once.
struct PrintServerWait {
    const char* name;
    bool login;   // the drawer kick at the login; else Printer Test
    bool closed;  // the window is closed during the lookup
};
const PrintServerWait kPrintServerWaits[] = {{"PrinterTest", false, false},
                                             {"PrinterTestClosed", false, true},
                                             {"DrawerKickAtLogin", true, false},
                                             {"DrawerKickAtLoginClosed", true, true}};

class QuitDuringPrintServerLookupTest : public QuitDuringLookupRequestTest,
                                        public ::testing::WithParamInterface<PrintServerWait> {
protected:
    void SetUp() override {
        // Read by the worker's libcups when it first asks for its server.
        ::setenv("CUPS_SERVER", (std::string(kHeldName) + ":631").c_str(), 1);
        QuitDuringLookupRequestTest::SetUp();
    }
    void TearDown() override {
        QuitDuringLookupRequestTest::TearDown();
        ::unsetenv("CUPS_SERVER");
    }
    std::string MessageLine() const { return window->Control(kMessageLine)->property("text").toString().toStdString(); }
};

TEST_P(QuitDuringPrintServerLookupTest, TheKeyReturnsAtOnceAndTheWindowGoesOnUntilTheOutcomeOrTheClose) {
    const PrintServerWait& c = GetParam();
    if (!c.login) {
        LogIn();
        if (HasFatalFailure()) return;
    }
    gPrint.gScreenIsPrinter = false;
    gPrint.gPrintToScreen = false;
    gSettings.gPrinterType = PrinterType::Spooler;
    gSettings.gPrinterTypeText = "6";
    gSettings.gDrawerPort = 0;
    gSettings.gDrawerAtOpening = true;
    gSettings.gZeroOpening = false;
    // A key the cashier could touch before: the keypad at the login, a
    // department key on the register.
    QWidget* keypad = c.login ? W(Control::mNumeric, 1) : W(Control::mDept, 1);
    ASSERT_NE(keypad, nullptr);
    ASSERT_TRUE(keypad->isEnabled());
    const auto pressed = Steady::now();
    if (c.login)
        Type("1111");
    else
        System_Process(CurrentSale(), 7);
    EXPECT_LT(Steady::now() - pressed, std::chrono::seconds(1)) << "the key held the window's thread";
    bool ticked = false;
    QTimer::singleShot(0, window, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.Asked() && ticked; }, kWaitMs))
        << "the print server's name was not looked up\n"
        << Log();
    QTest::qWait(200);
    EXPECT_FALSE(keypad->isEnabled()) << "the keys are not locked during the wait";
    const std::string outcome = c.login ? "Enter Drawer's Opening Amount & Select Enter" : "Printer Test Failed 6";
    EXPECT_NE(MessageLine(), outcome);

    if (c.closed) {
        const auto closed = Steady::now();
        window->close();
        Data_CloseAll(gData);
        ProgramLog().Close();
        app.reset();
        ProgramFolder_Unlock();
        const auto took = Steady::now() - closed;
        std::printf("the register ended %lld ms after the close\n", Ms(took));
        EXPECT_LT(took, kEndsWithin);
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return MessageLine() == outcome; }, kWaitMs)) << MessageLine() << "\n" << Log();
    EXPECT_NE(Log().find("Printer_Open: A default USB printer is not specified. Printing disabled."), std::string::npos)
        << Log();
    EXPECT_NE(Log().find("print server " + std::string(kHeldName) + ":631 did not resolve"), std::string::npos)
        << Log();
    EXPECT_TRUE(keypad->isEnabled()) << "the keys stay locked after the outcome";
    if (c.login) {
        Type("100");
        EXPECT_EQ(gReg.gCashierIndex, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(PrintServer, QuitDuringPrintServerLookupTest, ::testing::ValuesIn(kPrintServerWaits),
                         [](const ::testing::TestParamInfo<PrintServerWait>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ui
}  // namespace tarvo
