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
#include "office/communication.h"
#include "register/system_page.h"
#include "test_ftp.h"
#include "test_sale.h"

namespace tarvo::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kLongWaitMs = 20000;
const char kUser[] = "store12";
const char kPassword[] = "s3cret";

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
        const int before = gSaleSave.gSaleFinished ? 0 : TestSale().gItemCount;
        Type(code);
        ASSERT_EQ(TestSale().gItemCount, before + 1)
            << code << ": " << window->Control(kMessageLine)->property("text").toString().toStdString();
        EXPECT_EQ(TestSale().gLines[static_cast<std::size_t>(before + 1)].key, code);
    }
    // The sale paid in cash on the payment page, then Total (F1): saved, its
    // receipt on the screen. The invoice number (its record) it was saved under.
    int TenderAndTotal() {
        QTest::keyClick(entry, Qt::Key_F2);
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
        Touch("mDept_1");  // nothing typed: the whole balance in cash
        EXPECT_EQ(TestSale().gPaymentCount, 1);
        QTest::keyClick(entry, Qt::Key_F1);
        EXPECT_TRUE(gSaleSave.gSaleFinished) << "the sale was not saved";
        return gSaleSave.gPrintRecordNo;
    }
    // Enter on the receipt: the next sale starts, empty.
    void CloseReceipt() {
        Type("");
        EXPECT_FALSE(gSaleSave.gSaleFinished);
        EXPECT_EQ(TestSale().gItemCount, 0);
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
    EXPECT_EQ(TestSale().gItemCount, 1);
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
    ASSERT_EQ(TestSale().gItemCount, 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(TestSale().gLines[static_cast<std::size_t>(i)].key, codes[i - 1]) << i;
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

}  // namespace
}  // namespace tarvo::ui
