// Sessions in the background on the demo store's real window, against a back
// office that logs in and then hangs: the send after each sale and the
// interval sessions leave the keys live, so the next customer is rung up,
// tendered and saved while the session waits; what was saved meanwhile goes
// up with the next session, once.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "demo_window.h"
#include "kernel/program_interface.h"
#include "kernel/register_context.h"
#include "office/communication.h"
#include "register/system_page.h"
#include "test_ftp.h"
#include "test_sale.h"
#include "ui/session_window.h"

namespace tarvo::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kLongWaitMs = 20000;
const char kUser[] = "store12";
const char kPassword[] = "s3cret";

// The program's restart, noted instead of run (it would start the tests
// again); the rest goes to the window's own.
class NotedRestart : public ProgramService {
public:
    explicit NotedRestart(ProgramService& window) : window_(window) {}
    void PlaySoundFile(int sound) override { window_.PlaySoundFile(sound); }
    void RestartProgram() override { ++restarts; }
    void EndProgram() override { window_.EndProgram(); }
    int restarts = 0;

private:
    ProgramService& window_;
};

class BackgroundSessionE2ETest : public DemoWindowTest {
protected:
    void SetUp() override {
        DemoWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ftp.Running());
        // The register's sessions go to the test's back office, plain FTP.
        SessionsGoTo(ftp.Host(), kUser, kPassword);
        app->Context().internet.url = internet.Url();
        // No session of the schedule but those the test starts.
        gSettings.gCommInterval = "999999";
        LogIn();
    }
    void TearDown() override {
        // The session held by the gate ends before the register goes.
        Open();
        static_cast<void>(QTest::qWaitFor([] { return !gComm.gSessionRunning; }, kLongWaitMs));
        DemoWindowTest::TearDown();
    }

    // The back office answers again.
    void Open() { std::ofstream opened(gate); }
    // It logs in and hangs again.
    void Close() { fs::remove(gate); }
    // Connection mode "2", a session every minute all day.
    void IntervalEveryMinute() {
        gSettings.gConnectionMode = ConnectionMode::Interval;
        gSettings.gCommInterval = "1";
        gSettings.gCommWindowStart = "00:00";
        gSettings.gCommWindowEnd = "23:59";
    }
    // The communication timer's tick of a new minute.
    static void Tick() {
        gCommSchedule.lastMinute = -1;
        Timer_Comm_Timer();
    }
    std::string MessageLine() const { return window->Control(kMessageLine)->property("text").toString().toStdString(); }
    bool Running() const { return gComm.gSessionRunning; }
    // A session in the background has logged in and built its uploads, and
    // now waits on the back office.
    void WaitUntilHeld() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Running() && fs::exists(dir.Path() + "/Files/" + gTerminalNumber + ".TRA"); }, kLongWaitMs))
            << "no session logged in and built its sales upload";
    }
    void WaitUntilIdle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Running(); }, kLongWaitMs));
    }

    // A code scanned into the sale (after a sale's receipt: into the next
    // one): it lands as the sale's last line.
    void Scan(const char* code) {
        const int before = gSaleSave.gSaleFinished ? 0 : TestSale().itemCount;
        Type(code);
        ASSERT_EQ(TestSale().itemCount, before + 1)
            << code << ": " << window->Control(kMessageLine)->property("text").toString().toStdString();
        EXPECT_EQ(TestSale().lines[static_cast<std::size_t>(before + 1)].key, code);
    }
    // The sale paid in cash on the payment page, then Total (F1): saved, its
    // receipt on the screen. The invoice number (its record) it was saved under.
    int TenderAndTotal() {
        QTest::keyClick(entry, Qt::Key_F2);
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
        Touch("mDept_1");  // nothing typed: the whole balance in cash
        EXPECT_EQ(TestSale().paymentCount, 1);
        QTest::keyClick(entry, Qt::Key_F1);
        EXPECT_TRUE(gSaleSave.gSaleFinished) << "the sale was not saved";
        return gSaleSave.gPrintRecordNo;
    }
    // Enter on the receipt: the next sale starts, empty.
    void CloseReceipt() {
        Type("");
        EXPECT_FALSE(gSaleSave.gSaleFinished);
        EXPECT_EQ(TestSale().itemCount, 0);
    }

    std::map<std::string, int> ServerInvoices() const { return tarvo::ServerInvoices(server.Path()); }
    static std::string Number(int invoice) {
        char b[16];
        std::snprintf(b, sizeof b, "%07d", invoice);
        return b;
    }

    TestDir server, scratch;
    std::string gate = scratch / "open";
    LocalFtpServer ftp{server.Path(), kUser, kPassword, "gate:" + gate};
    LocalHttpServer internet{200};
};

// Option 012 sends after each sale. The first sale's session hangs after its
// login; the next customers are rung, tendered and saved meanwhile, and the
// register's own requests are answered; their sales go with the next
// session, and each invoice reaches the server once.
TEST_F(BackgroundSessionE2ETest, TheNextCustomerIsRungAndSavedWhileTheSendAfterASaleHangs) {
    gSettings.gSendAfterSale = true;
    Scan("1001");
    const int first = TenderAndTotal();
    WaitUntilHeld();
    if (HasFatalFailure()) return;

    // The next customer, straight away, and the one after.
    Scan("1002");
    const int second = TenderAndTotal();
    Scan("1001");
    Scan("1002");
    // The register's own requests (a card terminal's, the online services')
    // are answered meanwhile: here the System page's server test.
    System_Process(CurrentSale(), 6);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->Control(kMessageLine)->property("text").toString() == "Test Resulted in an error"; },
        10000))
        << "the test's request waits behind the session";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Key("mDept_1")->isEnabled(); }, 2000));
    EXPECT_TRUE(Running()) << "the back office was to hang all along";
    const int third = TenderAndTotal();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);

    Open();
    WaitUntilIdle();
    EXPECT_EQ(ServerInvoices(), (std::map<std::string, int>{{Number(first), 1}}))
        << "only what the hung session had built goes up with it";

    // The next sale starts the send that waited: the two sales saved during
    // the hang go up, once each.
    Scan("1001");
    WaitUntilIdle();
    EXPECT_EQ(ServerInvoices(),
              (std::map<std::string, int>{{Number(first), 1}, {Number(second), 1}, {Number(third), 1}}));
    EXPECT_EQ(TestSale().itemCount, 1);
}

// Connection mode "2": keys pressed while an interval session waits on the
// back office all land; the sale saved meanwhile goes with the next interval
// session, once.
TEST_F(BackgroundSessionE2ETest, KeysPressedDuringAnIntervalSessionAllLand) {
    gSettings.gConnectionMode = ConnectionMode::Interval;
    gSettings.gCommInterval = "1";
    gSettings.gCommWindowStart = "00:00";
    gSettings.gCommWindowEnd = "23:59";
    // Scanned before the tick: this sale waits for the session to end.
    Scan("1001");
    const int before = TenderAndTotal();
    CloseReceipt();
    gCommSchedule.lastMinute = -1;  // the tick of a new minute
    Timer_Comm_Timer();
    WaitUntilHeld();
    if (HasFatalFailure()) return;

    const char* codes[] = {"1001", "1002", "1001", "1002", "1001"};
    for (const char* code : codes) Scan(code);
    EXPECT_TRUE(Running());
    ASSERT_EQ(TestSale().itemCount, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(TestSale().lines[static_cast<std::size_t>(i)].key, codes[i - 1]) << i;
    const int during = TenderAndTotal();

    Open();
    WaitUntilIdle();
    EXPECT_EQ(ServerInvoices(), (std::map<std::string, int>{{Number(before), 1}}));
    CloseReceipt();
    gCommSchedule.lastMinute = -1;
    Timer_Comm_Timer();
    WaitUntilIdle();
    EXPECT_EQ(ServerInvoices(), (std::map<std::string, int>{{Number(before), 1}, {Number(during), 1}}));
}

// Connection mode "2": the interval session that fell due while a sale was
// open runs at the next sale's start as what it is, hidden with the keys
// live, whatever window the session before it had: at the day's first tick
// (no session yet) and after a Communicate on the Special page (shown). No
// status window covers the register, every scan rings, and each sale goes
// up once.
TEST_F(BackgroundSessionE2ETest, AnIntervalSendThatWaitedForTheSaleRunsHiddenAtTheNextSale) {
    IntervalEveryMinute();
    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);
    std::map<std::string, int> saved;
    for (const bool afterCommunicate : {false, true}) {
        SCOPED_TRACE(afterCommunicate ? "after a Communicate" : "the day's first tick");
        if (afterCommunicate) {
            Touch("BSys_5");
            Touch("mDept_1");  // Communicate, shown, the back office answering
            EXPECT_TRUE(status->isVisible());
            WaitUntilIdle();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }, kLongWaitMs));
            EXPECT_EQ(ServerInvoices(), saved) << "the Communicate sends what was saved";
            Close();
        }
        Scan("1001");
        Tick();  // falls during the sale: it waits for the sale's end
        EXPECT_FALSE(Running());
        const int waited = TenderAndTotal();
        saved[Number(waited)] = 1;
        CloseReceipt();  // the next sale starts the send that waited
        WaitUntilHeld();
        if (HasFatalFailure()) return;

        EXPECT_FALSE(status->isVisible()) << "a status window covers the register";
        for (const char* code : {"1002", "1001", "1002"}) {
            Scan(code);
            EXPECT_EQ(MessageLine(), "") << code;
        }
        EXPECT_TRUE(Running()) << "the back office was to hang all along";
        const int during = TenderAndTotal();
        saved[Number(during)] = 1;
        CloseReceipt();
        Open();
        WaitUntilIdle();
        EXPECT_FALSE(status->isVisible());
    }
    // The next tick sends what was saved during the last session.
    Tick();
    WaitUntilIdle();
    EXPECT_EQ(ServerInvoices(), saved);
}

// Option 012: a new settings file arrives in the send after one sale while
// the next is rung. The message line promises the restart after this sale;
// it comes when that sale ends, before the next customer's, and the register
// started again has the new settings.
TEST_F(BackgroundSessionE2ETest, NewSettingsRestartTheRegisterAfterTheSaleOpenWhenTheyArrived) {
    gSettings.gSendAfterSale = true;
    const std::string settings = dir.Read("Files/" + gTerminalNumber + ".SET");
    const std::string place = "Demo Store - Register 1";
    ASSERT_NE(settings.find(place), std::string::npos);
    std::string changed = settings;
    changed.replace(changed.find(place), place.size(), "Demo Store - Front Till");
    server.Write("Files/" + gTerminalNumber + ".SET", changed);
    NotedRestart program(Program());
    Reg().services.program = &program;

    Scan("1001");
    TenderAndTotal();
    WaitUntilHeld();
    if (HasFatalFailure()) return;
    Scan("1002");  // the next customer
    Open();        // the send after the first sale brings the settings
    WaitUntilIdle();
    EXPECT_EQ(MessageLine(), "New Files Received: The Register Restarts After This Sale");
    EXPECT_EQ(program.restarts, 0) << "over the open sale";
    Close();  // a send begun now would hang
    TenderAndTotal();
    EXPECT_EQ(program.restarts, 0) << "before the receipt was closed";
    Type("");  // the receipt closed: the next sale would start
    ASSERT_EQ(program.restarts, 1) << "the restart did not come between the two sales; line: " << MessageLine();

    // The program started again on its folder, as the restart does.
    Open();
    app.reset();
    Data_CloseAll(gData);
    ProgramLog().Close();
    FreshRegisterState();
    app = std::make_unique<AppController>(dir.Path(), nullptr);
    app->Context().internet.url = offline.Url();
    app->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kLongWaitMs));
    window = app->Register();
    entry = window->findChild<QLineEdit*>(ControlObjectName(kEntryBox));
    const std::string greeting = window->Control(kGreeting)->property("text").toString().toStdString();
    EXPECT_NE(greeting.find("Demo Store - Front Till"), std::string::npos) << greeting;
}

// The tick of connection mode "2" while the cashier answers a question (the
// cash over or short, an amount typed): the question stays on the message
// line while the session runs and after it ends, and the answer is taken.
TEST_F(BackgroundSessionE2ETest, TheTicksMessageLeavesAQuestionInPlace) {
    IntervalEveryMinute();
    Scan("1001");  // something for the session to send
    TenderAndTotal();
    CloseReceipt();
    Touch("BSys_5");
    Touch("mDept_24");
    const std::string question = "Enter Amount of Cash Over(+) or Short(-)";
    ASSERT_EQ(MessageLine(), question);
    QTest::keyClicks(entry, "5");

    Tick();
    WaitUntilHeld();
    if (HasFatalFailure()) return;
    EXPECT_EQ(MessageLine(), question) << "while the session runs";
    Open();
    WaitUntilIdle();
    EXPECT_EQ(MessageLine(), question) << "once it has ended";
    EXPECT_EQ(entry->text(), "5");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(MessageLine(), "Entry Saved Successfully");
}

}  // namespace
}  // namespace tarvo::ui
