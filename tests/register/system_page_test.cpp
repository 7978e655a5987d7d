/*
 * Tests the register's System key page. Each numbered key is pressed through the fixture's Press
 * helper with some typed entry, and the result is read back from the message line, the service
 * calls recorded in svc, the register globals in gReg, gSettings and gComm, and the fake screen. A
 * standalone test checks Date_Check against a table of typed strings and against every day of a
 * leap year and of a common year. The background tests put a ManualRunner and a SessionTransfer on
 * Reg(); the answer appears only once RunUntilIdle has run, and each test clears those pointers
 * before its locals go away. DeleteTest fills the invoice, activity and order files with fixed
 * sent flags and checks what keys 23 and 24 count and remove, including sales held by an outbox
 * upload.
 */
#include "register/system_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dates.h"
#include "config/constants.h"
#include "data/comm_state.h"
#include "data/transaction_files.h"
#include "log_events.h"
#include "page_fixture.h"
#include "platform/background_runner.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "test_dir.h"
#include "test_ftp.h"
#include "test_net.h"
#include "test_sale.h"
#include "transfer/backoffice_session.h"
#include "transfer/outbox.h"
#include "transfer/sales_upload.h"
#include "transfer/transfer_service.h"

namespace tarvo {
namespace {

// Every Press in this file targets the System page, so the page value is fixed once here.
constexpr KeyPage kSystem = KeyPage::System;
using Calls = std::vector<std::string>;

// The tests rely on PageTest leaving the business date at 20261209, which they assert as the
// unchanged value after every refused or ignored key.
class SystemPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Ann is logged in at the register.
        AddCashier("77", "00000007", "Ann", 1);
        // The title checked after a date change expects the name Ann after the date, which comes
        // from this cashier being selected.
        gReg.gCashierIndex = 1;
    }
    // Puts one line on the current sale, so TestSale().itemCount is 1 and the sale counts as
    // mid-sale for the refusal checks.
    void MidSale() { AddLine("100", 1, Money::FromUnits(2)); }
};

// ---- the typed date -------------------------------------------------------------------------

TEST(DateCheckTest, OnlyRealCalendarDatesOfTheSupportedYears) {
    // An invalid entry must come back with an empty date; a valid one comes back trimmed, so "
    // 20261231 " yields "20261231".
    struct Case {
        const char* typed;
        bool valid;
        const char* date;
    };
    // The table fixes the supported span at 2003 to 2099: 20030101 and 20991231 pass, while
    // 20021231 and 21000228 fail. 20000229 fails even though 2000 is a leap year, because 2000
    // lies outside that span.
    const Case cases[] = {
        {"20260115", true, "20260115"},
        {" 20261231 ", true, "20261231"},
        {"20030101", true, "20030101"},
        {"20991231", true, "20991231"},
        {"20240229", true, "20240229"},
        {"20000229", false, ""},
        {"20250229", false, ""},
        {"21000228", false, ""},
        {"20021231", false, ""},
        {"20260230", false, ""},
        {"20260431", false, ""},
        {"20260100", false, ""},
        {"20260001", false, ""},
        {"20261301", false, ""},
        {"20260132", false, ""},
        {"2026011", false, ""},
        {"202601150", false, ""},
        {"2026-1-5", false, ""},
        {"2026 115", false, ""},
        {"", false, ""},
        {"   ", false, ""},
        {"+2026011", false, ""},
        {"20260a15", false, ""},
    };
    for (const Case& c : cases) {
        // The typed text is quoted so that blank and padded entries can be told apart in a
        // failure.
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        const DateCheckResult r = Date_Check(c.typed);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.date, c.date);
    }
    // Every day of a leap year and of a common year, and no more.
    for (int year : {2024, 2026}) {
        // Each year tries 12 months of 31 days, 372 strings, and must accept exactly 366 for 2024
        // and 365 for 2026. This only holds if Date_Check and Date_IsLeapYear agree on which years
        // are leap years.
        int days = 0;
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                char text[40];
                std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
                days += Date_Check(text).valid ? 1 : 0;
            }
        EXPECT_EQ(days, Date_IsLeapYear(year) ? 366 : 365) << year;
    }
}

// ---- the keys ------------------------------------------------------------------------------

TEST_F(SystemPageTest, KeysWithoutAnOperationDoNothing) {
    // Keys without an operation are pressed with a valid date typed, to show that they neither
    // call a service nor change the date.
    for (int key : {3, 4, 5, 12, 13, 14, 15, 16, 19, 20, 21, 22}) {
        SCOPED_TRACE(key);
        Press(kSystem, key, "20260115");
        EXPECT_EQ(svc.calls, Calls{});
        EXPECT_EQ(MessageLine(), "");
        EXPECT_EQ(gReg.gBusinessDate, "20261209");
    }
}

// Three malformed entries (empty, 30 February, seven digits) keep both the date and its shown
// text. The valid one replaces them, with the month abbreviated as "Jan".
TEST_F(SystemPageTest, BusinessDateChangesOnlyToARealDate) {
    struct Case {
        const char* typed;
        const char* message;
        const char* date;
        const char* dateText;  // the date as the register shows and prints it
    };
    const Case cases[] = {
        {"", "Format for Date Entry = YYYYMMDD", "20261209", "9/December/2026"},
        {"20260230", "Format for Date Entry = YYYYMMDD", "20261209", "9/December/2026"},
        {"2026121", "Format for Date Entry = YYYYMMDD", "20261209", "9/December/2026"},
        {"20270115", "Date Change Successful", "20270115", "15/Jan/2027"},
    };
    DefaultClient_Load();  // for the sale a new date starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The date, its text, the key font and the receipt total are reset on every pass, because
        // the successful case changes them.
        gReg.gBusinessDate = "20261209";
        gReg.gDateText = "9/December/2026";
        svc.calls.clear();
        // Font size 13 and the "$2.00" total are markers: only a date change starts a new sale,
        // which sets the key font back to 11 and clears the total.
        screen.SetFontSize(SoftKeyId(1), 13);
        screen.SetText(kSaleTotalCell, "$2.00");
        Press(kSystem, 2, c.typed);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(gReg.gBusinessDate, c.date);
        EXPECT_EQ(gReg.gDateText, c.dateText);
        // A case counts as changed when its expected date differs from the starting 20261209; only
        // the last case does.
        const bool changed = std::string(c.date) != "20261209";
        // A new date starts a new sale: its keys captioned again, its
        // receipt without a total yet.
        EXPECT_TRUE(svc.calls.empty());
        EXPECT_EQ(screen.State(SoftKeyId(1)).font.size, changed ? 11 : 13);
        EXPECT_EQ(screen.Text(kSaleTotalCell), changed ? "" : "$2.00");
        EXPECT_EQ(Entry(), "");
    }
}

// A new business date is the register's, whichever sale the key was handed:
// the register's own sale, started after it, shows the new date in the title.
TEST_F(SystemPageTest, ANewDateIsTheRegistersWhicheverSaleTheKeyWasHanded) {
    DefaultClient_Load();  // for the sale a new date starts
    // System_Process is called directly with a sale that is not CurrentSale(), to show that the
    // date goes to the register and not to the sale it was given.
    Sale handed;
    gReg.gKeyPage = kSystem;
    Type("20270115");
    System_Process(handed, 2);
    EXPECT_EQ(MessageLine(), "Date Change Successful");
    const std::string title = screen.Title();
    EXPECT_NE(title.find("  15/Jan/2027 Ann"), std::string::npos) << title;
    // Starting the register's own sale afterwards must leave the title unchanged, so the new date
    // must already be held outside the handed sale.
    Sale_Start(CurrentSale());
    EXPECT_EQ(screen.Title(), title);
}

TEST_F(SystemPageTest, KeysThatWouldLoseTheSaleRefuseMidSale) {
    MidSale();
    // Online mode lets key 8 later run its check without a dial-up.
    gSettings.gConnectionMode = ConnectionMode::Online;
    // These keys must refuse before doing anything: no service call, no date change, no question
    // asked, and the register window stays shown.
    for (int key : {1, 2, 11, 17, 18, 23, 24}) {
        SCOPED_TRACE(key);
        svc.calls.clear();
        Press(kSystem, key, "20270115");
        EXPECT_EQ(MessageLine(), "Operation Not Allowed in Mid Sale");
        EXPECT_EQ(svc.calls, Calls{});
        EXPECT_EQ(gReg.gBusinessDate, "20261209");
        EXPECT_TRUE(screen.Questions().empty());
        EXPECT_TRUE(screen.Visible(kRegisterWindow));
    }
    // The tests and the sends of the log and the plain files leave the sale alone.
    Press(kSystem, 8);
    EXPECT_EQ(MessageLine(), "Connection Test Successful");
    Press(kSystem, 9);
    EXPECT_TRUE(svc.Called("Session_Start(1)"));
    EXPECT_EQ(TestSale().itemCount, 1);
}

// The message ends with gPrinterTypeText exactly as stored, so "06" is shown as "06". A printer
// that fails to open records only Printer_Open. A failure reported at close still prints the page
// but gives the failed message, and the Off type makes no call at all.
TEST_F(SystemPageTest, PrinterTest) {
    struct Case {
        PrinterType type;
        const char* text;  // setting 880 as the file gives it
        bool opens;
        PrintStatus statusAtClose;
        const char* message;
        Calls calls;
        std::vector<std::string> printed;
    };
    // The test page is one text line followed by five empty lines.
    const std::vector<std::string> page{"This is a printer test.....", "", "", "", "", ""};
    const Case cases[] = {
        {PrinterType::Off, "0", true, PrintStatus::Printed, "Printer is Deactivated Through Setting", {}, {}},
        {PrinterType::Com1,
         "3",
         true,
         PrintStatus::Printed,
         "Printer Test Successful 3",
         {"Printer_Open", "Printer_Close(true)"},
         page},
        {PrinterType::Com3, "7", false, PrintStatus::Printed, "Printer Test Failed 7", {"Printer_Open"}, {}},
        {PrinterType::Com1,
         "3",
         true,
         PrintStatus::FailedMidway,
         "Printer Test Failed 3",
         {"Printer_Open", "Printer_Close(true)"},
         page},
        // A value the register does not name prints on LPT1 and is named as given.
        {PrinterType::Lpt1,
         "06",
         true,
         PrintStatus::Printed,
         "Printer Test Successful 06",
         {"Printer_Open", "Printer_Close(true)"},
         page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.opens ? " opens" : " fails"));
        svc.calls.clear();
        svc.printed.clear();
        gSettings.gPrinterType = c.type;
        gSettings.gPrinterTypeText = c.text;
        svc.printerOpens = c.opens;
        svc.printStatus = c.statusAtClose;
        Press(kSystem, 7);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(svc.calls, c.calls);
        EXPECT_EQ(svc.printed, c.printed);
    }
}

// Online mode only checks the internet. Dial-up mode hangs up even when the check succeeds. When
// the check fails it reads the dial settings and connects only for dialSettings 1, and reports
// success only when dialResult is 1. gInternetAvailable keeps the check's result, so a successful
// dial-up still leaves it false.
TEST_F(SystemPageTest, ConnectionTest) {
    struct Case {
        ConnectionMode mode;
        bool internet;
        int dialSettings;
        int dialResult;
        const char* message;
        Calls calls;
    };
    const Case cases[] = {
        {ConnectionMode::Online, true, 1, 1, "Connection Test Successful", {"Internet_Check"}},
        {ConnectionMode::Online, false, 1, 1, "Connection Test Failed", {"Internet_Check"}},
        {ConnectionMode::DialUp, true, 1, 1, "Connection Test Successful", {"Internet_Check", "RasDialHangUp"}},
        {ConnectionMode::DialUp,
         false,
         1,
         1,
         "Connection Test Successful",
         {"Internet_Check", "ReadDialSettings", "RasDialConnect", "RasDialHangUp"}},
        {ConnectionMode::DialUp,
         false,
         1,
         3,
         "Connection Test Failed",
         {"Internet_Check", "ReadDialSettings", "RasDialConnect", "RasDialHangUp"}},
        {ConnectionMode::DialUp,
         false,
         2,
         1,
         "Connection Test Failed",
         {"Internet_Check", "ReadDialSettings", "RasDialHangUp"}},
    };
    // The key is given a caption so that its enabled state can be checked, proving the keys are
    // unlocked once the test ends.
    const ControlId kSystemKey{Control::BSys, 1};
    screen.SetCaption(kSystemKey, "System");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == ConnectionMode::DialUp ? "dial-up" : "online") +
                     (c.internet ? " online" : " offline") + " dial " + std::to_string(c.dialSettings) + "/" +
                     std::to_string(c.dialResult));
        svc.calls.clear();
        gSettings.gConnectionMode = c.mode;
        svc.connection.online = c.internet;
        svc.connection.dialSettings = c.dialSettings;
        svc.connection.dialResult = c.dialResult;
        Press(kSystem, 8);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(svc.calls, c.calls);
        EXPECT_EQ(gComm.gInternetAvailable, c.internet);
        EXPECT_TRUE(screen.Enabled(kSystemKey)) << "the keys are unlocked again";
    }
}

// Key 8 on the program's transfer: the check, and in connection mode "1" the
// dial-up and the hang-up, wait on the register's runner; every key stays
// locked until the completion has run, and the answer comes on the message
// line only then.
TEST_F(SystemPageTest, ConnectionTestWaitsInTheBackgroundWithEveryKeyLocked) {
    LocalHttpServer up(200);
    ClosedPort down;
    ASSERT_TRUE(up.Bound() && down.Bound());
    // The entry typed while one of these tests waits must not reach any handler, which is why both
    // the System and Enter keys are checked as locked.
    TestDir folder;  // no Dial.Set: the dial-up cannot be made
    struct Case {
        ConnectionMode mode;
        bool online;
        const char* meanwhile;
        const char* answer;
    };
    const Case cases[] = {
        {ConnectionMode::Online, true, "Testing Internet Connection", "Connection Test Successful"},
        {ConnectionMode::Online, false, "Testing Internet Connection", "Connection Test Failed"},
        {ConnectionMode::DialUp, true, "Establishing a Connection to the Internet", "Connection Test Successful"},
        {ConnectionMode::DialUp, false, "Establishing a Connection to the Internet", "Connection Test Failed"},
    };
    const ControlId kSystemKey{Control::BSys, 1};
    const ControlId kEnterKey{Control::BReg, 4};
    screen.SetCaption(kSystemKey, "System");
    screen.SetCaption(kEnterKey, "Enter");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == ConnectionMode::DialUp ? "dial-up" : "online") +
                     (c.online ? " online" : " offline"));
        // A fresh runner for each case; nothing it holds runs until RunUntilIdle is called.
        ManualRunner runner;
        InternetCheckConfig check;
        // The check reaches either a server answering 200 or a closed port, so its result depends
        // only on the case.
        check.url = c.online ? up.Url() : down.Url();
        check.connectTimeoutMs = 1000;
        SessionTransfer transfer;
        transfer.internet = &check;
        Reg().services.transfer = &transfer;
        Reg().runner = &runner;
        Reg().programFolder = folder.Path();
        gSettings.gConnectionMode = c.mode;
        // The flag starts opposite to the expected result, so the final assertion proves that the
        // completion set it.
        gComm.gInternetAvailable = !c.online;

        Press(kSystem, 8);
        // Before the runner runs, only the waiting message is shown and both keys are disabled.
        EXPECT_EQ(MessageLine(), c.meanwhile);
        EXPECT_FALSE(screen.Enabled(kSystemKey));
        EXPECT_FALSE(screen.Enabled(kEnterKey));
        // RunUntilIdle must report true within its limit, otherwise the rest of the case would
        // read a result that was never produced.
        ASSERT_TRUE(runner.RunUntilIdle(10000));
        EXPECT_EQ(MessageLine(), c.answer);
        EXPECT_EQ(gComm.gInternetAvailable, c.online);
        EXPECT_TRUE(screen.Enabled(kSystemKey)) << "the keys are unlocked again";
        EXPECT_TRUE(screen.Enabled(kEnterKey));
        // The runner and the transfer are locals of this iteration, so Reg() must stop pointing at
        // them before they are destroyed.
        Reg().runner = nullptr;
        Reg().services.transfer = nullptr;
    }
}

// A page without the register's runner has no server test: nothing waits
// on the window's thread.
TEST_F(SystemPageTest, OnlineTestWithoutTheRunnerIsRefused) {
    SilentListener silent;
    ASSERT_TRUE(silent.Bound());
    // Both the host and the URL entry point at a listener that is ready to accept. Accepted()
    // staying 0 then shows that the refusal came before any connection was attempted.
    gConstants.servers.gServerSlot = 1;
    gConstants.servers.gServerHosts[0] = silent.HostPort();
    gConstants.servers.gServerUrls[0] = DispatcherUrl(silent.HostPort());
    Press(kSystem, 6);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_EQ(silent.Accepted(), 0);
}

// Key 6 on the program's runner: the server is asked on the worker, every
// key locked until the completion puts the answer on the message line.
TEST_F(SystemPageTest, OnlineTestWaitsInTheBackgroundWithEveryKeyLocked) {
    ClosedPort closed;
    ASSERT_TRUE(closed.Bound());
    const std::string url = closed.Url();
    gConstants.servers.gServerSlot = 1;
    // Drops the first seven characters and the last one of the closed port's URL, leaving the host
    // part that gServerHosts expects.
    gConstants.servers.gServerHosts[0] = url.substr(7, url.size() - 8);
    gConstants.servers.gServerUrls[0] = DispatcherUrl(gConstants.servers.gServerHosts[0]);
    const ControlId kSystemKey{Control::BSys, 1};
    screen.SetCaption(kSystemKey, "System");
    ManualRunner runner;
    Reg().runner = &runner;
    Press(kSystem, 6);
    EXPECT_FALSE(screen.Enabled(kSystemKey));
    // The error must not be on the message line yet, since the server is only asked once the
    // runner runs.
    EXPECT_NE(MessageLine(), "Test Resulted in an error");
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(MessageLine(), "Test Resulted in an error");
    EXPECT_TRUE(screen.Enabled(kSystemKey));
    Reg().runner = nullptr;
}

TEST_F(SystemPageTest, SendsRunTheirSessionAndGiveTheLogBack) {
    struct Case {
        int key;
        const char* session;
    };
    // Keys 9, 10 and 11 each start exactly one session, with the arguments shown in the table.
    gSettings.gConnectionMode = ConnectionMode::Interval;  // a standing connection: no dial-up around the session
    // The log's session keeps the window as it was (hidden here); the
    // others show it.
    for (const Case& c :
         {Case{9, "Session_Start(1, hidden)"}, Case{10, "Session_Start(3)"}, Case{11, "Session_Start(2)"}}) {
        SCOPED_TRACE(c.key);
        svc.calls.clear();
        // The window is set hidden before each press so that keys 10 and 11 can be seen to show it
        // again.
        gComm.gCommHidden = true;
        svc.logOpenInSession = true;
        Press(kSystem, c.key, "abc");
        EXPECT_EQ(svc.calls, Calls{c.session});
        EXPECT_TRUE(ProgramLog().IsOpen());
        EXPECT_TRUE(svc.logOpenInSession) << "the session's lines reach the log";
        if (c.key != 9) {
            EXPECT_FALSE(gComm.gCommHidden);
        }
        EXPECT_EQ(Entry(), "abc");  // the session's window may need it
    }
}

// Keys 9 and 11 against a back office that refuses every upload: the log
// says what the server answered, and the message line that the send failed,
// as for a session of Special key 1.
TEST_F(SystemPageTest, ASendTheServerRefusesIsLoggedWithItsReasonAndShown) {
    // A real FTP server that refuses uploads, plus an HTTP server answering 200 for the internet
    // check, drive a real BackOfficeSession.
    TestDir root;
    LocalFtpServer ftp(root.Path(), "store12", "secret", "stor-refused");
    LocalHttpServer internet(200);
    ASSERT_TRUE(ftp.Running() && internet.Bound());
    SessionSetup setup;
    setup.account.hosts = {ftp.Host()};
    setup.account.user = "store12";
    setup.account.password = "secret";
    setup.account.connectTimeoutMs = 2000;
    setup.account.responseTimeoutS = 3;
    setup.internet.url = internet.Url();
    setup.internet.connectTimeoutMs = 1000;
    // A default stop_token never asks for a stop, so each session runs to its end.
    BackOfficeSession session(setup, std::stop_token());
    SessionTransfer transfer;
    transfer.session = &session;
    Reg().services.transfer = &transfer;
    gSettings.gConnectionMode = ConnectionMode::Interval;
    // A line is written so that the program log exists for key 9 to send.
    ProgramLog().Write(1, "a line of the day");
    struct Case {
        int key;
        const char* logged;  // the start of the session's line for the file refused
    } cases[] = {{9, " Send_LOG: put \"Data/"}, {11, " Send Data/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Press(kSystem, c.key);
        EXPECT_EQ(MessageLine(), "Sending to the Server Failed - See Log");
        const std::string log = LogText(dir.Read("Files/1234567.LOG"));
        // The session's line for the refused file must appear in the log and must quote the
        // server's reply within that same line, up to its newline.
        const std::size_t line = log.find(c.logged);
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find("\"550 Not enough storage.\""), std::string::npos)
            << log;
        EXPECT_TRUE(ProgramLog().IsOpen());
    }
    // The transfer is a local of this test, so the register must not keep pointing at it.
    Reg().services.transfer = nullptr;
}

// Key 17 restarts the program and key 18 ends it; each makes exactly one service call.
TEST_F(SystemPageTest, RestartAndCloseEndTheProgram) {
    Press(kSystem, 17);
    EXPECT_EQ(svc.calls, Calls{"RestartProgram"});
    svc.calls.clear();
    Press(kSystem, 18);
    EXPECT_EQ(svc.calls, Calls{"EndProgram"});
}

// A suspended sale is refused first, then unsent invoices, and only then is the terminal form
// opened. A form that fails to open gives Invalid Entry, while a form that opens hides the
// register window with no message.
TEST_F(SystemPageTest, ChangeTerminalOnlyWhenNothingWaitsForThisTerminal) {
    struct Case {
        const char* name;
        bool suspended;
        const char* unsentFlags;
        bool formOpens;
        const char* message;
        bool hidden;
    };
    const Case cases[] = {
        {"suspended sale", true, "", true, "Not Allowed - There Is a Suspended Transaction", false},
        {"unsent invoice", false, "10", true, "Not Allowed - Transactions Not Yet Sent", false},
        {"no form", false, "", false, "Invalid Entry", false},
        {"all sent", false, "11", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own terminal folder, named after the case, so the files from an
        // earlier case cannot change the count.
        UseTerminalFolder(dir.Path() + "/" + c.name, kTerminal);
        screen.SetVisible(kRegisterWindow, true);
        screen.SetText(kMessageLine, "");
        TestSale().suspended = c.suspended;
        svc.terminalFormOpens = c.formOpens;
        Open_FileInvoice();
        // The flags hold one character per document, '1' for sent: "10" leaves one invoice unsent,
        // "11" none, and "" adds no documents.
        AddDocuments(gData.invoices, gData.gLastInvoiceRecord, 150, 130, 9, c.unsentFlags);
        svc.calls.clear();
        Press(kSystem, 1);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(screen.Visible(kRegisterWindow), !c.hidden);
        // The form is tried in the no-form case too; it is skipped only when a refusal comes
        // first.
        EXPECT_EQ(svc.Called("TerminalForm_Show"), !c.suspended && std::string(c.unsentFlags) != "10");
    }
}

// ---- emptying the transaction files ----------------------------------------------------------

class DeleteTest : public SystemPageTest {
protected:
    // Three invoices (two unsent), two journal entries (one unsent), one
    // unsent order.
    void Documents() {
        // Each flag string gives one document per character, so "010" means three invoices, of
        // which the two marked '0' are unsent.
        Open_FileInvoice();
        AddDocuments(gData.invoices, gData.gLastInvoiceRecord, 150, 130, 9, "010");
        Open_FileActivity();
        AddDocuments(gData.activity, gData.gLastActivityRecord, 60, 40, 14, "10");
        Open_FileOrder();
        AddDocuments(gData.orders, gData.gLastOrderRecord, 252, 230, 9, "0");
        // All files are closed so that each test starts from closed files, the state the keys
        // normally find.
        Data_CloseAll(gData);
    }
    // Opens one file and reads its last-record counter through a pointer to member. The counter
    // reads 4 with three invoices on file and 1 once they are emptied.
    std::int32_t Count(void (*open)(), std::int32_t DataState::*counter) {
        open();
        return gData.*counter;
    }
};

TEST_F(DeleteTest, UnsentCountsAreWhatTheEmptyingLoses) {
    Documents();
    // Daily counts the two unsent invoices and the one unsent journal entry (3); All adds the
    // unsent order (4).
    EXPECT_EQ(Files_UnsentDaily(), 3);
    EXPECT_EQ(Files_UnsentAll(), 4);
    // Counting changes nothing, open or closed.
    Open_FileInvoice();
    EXPECT_EQ(Files_UnsentDaily(), 3);
    EXPECT_EQ(Count(&Open_FileInvoice, &DataState::gLastInvoiceRecord), 4);
    // Files_ResetDaily returns the unsent count it discards (3); afterwards only the order is left
    // unsent.
    EXPECT_EQ(Files_ResetDaily(), 3);
    EXPECT_EQ(Files_UnsentDaily(), 0);
    EXPECT_EQ(Files_UnsentAll(), 1);
    EXPECT_EQ(Files_ResetAll(), 1);
    EXPECT_EQ(Files_UnsentAll(), 0);
}

TEST_F(DeleteTest, AsksFirstNamingTheUnsentDocuments) {
    struct Case {
        int key;
        bool yes;
        const char* question;
        const char* message;
        std::int32_t invoicesLeft, ordersLeft;
    };
    // Key 23 names the daily count (3) and key 24 the full count (4). Answering no leaves the
    // counters at 4 and 2. Answering yes to key 23 empties only the invoices, while yes to key 24
    // also empties the orders.
    const Case cases[] = {
        {23, false, "Transactions Not Yet Sent: 3\r\nEmpty the Transaction Files?", "", 4, 2},
        {24, false, "Transactions Not Yet Sent: 4\r\nEmpty the Transaction Files?", "", 4, 2},
        {23, true, "Transactions Not Yet Sent: 3\r\nEmpty the Transaction Files?", "Sales Transactions Deleted", 1, 2},
        {24, true, "Transactions Not Yet Sent: 4\r\nEmpty the Transaction Files?", "Sales Transactions Deleted", 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.yes ? " yes" : " no"));
        // A new folder for each case gives Documents() empty files to fill.
        UseTerminalFolder(dir.Path() + "/" + std::to_string(++n), kTerminal);
        Documents();
        window.answer = c.yes;
        // Questions build up across cases, so the test compares against the count taken before the
        // press.
        const std::size_t asked = screen.Questions().size();
        Press(kSystem, c.key);
        ASSERT_EQ(screen.Questions().size(), asked + 1);
        EXPECT_EQ(screen.Questions().back(), c.question);
        EXPECT_EQ(MessageLine(), c.message);
        Data_CloseAll(gData);
        EXPECT_EQ(Count(&Open_FileInvoice, &DataState::gLastInvoiceRecord), c.invoicesLeft);
        EXPECT_EQ(Count(&Open_FileOrder, &DataState::gLastOrderRecord), c.ordersLeft);
    }
}

// A sales upload waiting in the outbox (its session cut off before the
// server had it) still holds those sales once the files are emptied: the
// next emptying names them, and the terminal number cannot change while it
// waits. While its invoices are on file they are counted once.
TEST_F(DeleteTest, AnUploadWaitingInTheOutboxCountsAsUnsent) {
    UseTerminalFolder(dir.Path() + "/outbox", kTerminal);
    Documents();
    // The upload is built from the invoices on file, and the outbox entry records its range, size
    // and stamp in the Put state, which counts as not yet at the back office.
    const UploadBuild b = Sales_CreateFile(gConstants.paths.gFilesPath + ".TRA", false);
    ASSERT_EQ(b.range.first, 4);
    Outbox outbox(Outbox_Path(gConstants.paths.gFilesPath));
    ASSERT_TRUE(outbox.Store({"TRA", b.range.first, b.range.last, OutboxState::Put, b.size, "12091030.TRA.part",
                              "12091030.TRA", b.stamp},
                             nullptr));
    Data_CloseAll(gData);
    window.answer = true;
    Press(kSystem, 23);
    // The first emptying counts the invoices once, even though the upload also holds them, giving
    // 3. Next the order and the outbox's sales give 2, and after the full emptying the outbox
    // alone still counts as 1.
    EXPECT_EQ(screen.Questions().back(), "Transactions Not Yet Sent: 3\r\nEmpty the Transaction Files?");
    Press(kSystem, 24);
    EXPECT_EQ(screen.Questions().back(), "Transactions Not Yet Sent: 2\r\nEmpty the Transaction Files?");
    Press(kSystem, 23);
    EXPECT_EQ(screen.Questions().back(), "Transactions Not Yet Sent: 1\r\nEmpty the Transaction Files?");
    svc.calls.clear();
    Press(kSystem, 1);
    // A waiting upload blocks the terminal change in the same way that unsent invoices do.
    EXPECT_EQ(MessageLine(), "Not Allowed - Transactions Not Yet Sent");
    EXPECT_FALSE(svc.Called("TerminalForm_Show"));

    // Once it is at the back office, nothing waits.
    OutboxEntry sent = *outbox.Find("TRA");
    // Once the entry is stored as Sent, nothing waits, and the terminal form opens.
    sent.state = OutboxState::Sent;
    ASSERT_TRUE(outbox.Store(sent, nullptr));
    Press(kSystem, 1);
    EXPECT_TRUE(svc.Called("TerminalForm_Show"));
}

TEST_F(DeleteTest, NothingUnsentStillAsks) {
    window.answer = true;
    // With no documents on file, the question drops its count line, and answering yes still
    // reports the deletion.
    Press(kSystem, 23);
    ASSERT_EQ(screen.Questions().size(), 1u);
    EXPECT_EQ(screen.Questions()[0], "Empty the Transaction Files?");
    EXPECT_EQ(MessageLine(), "Sales Transactions Deleted");
}

}  // namespace
}  // namespace tarvo
