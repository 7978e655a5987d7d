// A session with the back office while the register is in use, on the real
// register, sale engine, session and a local FTP server: while one that holds
// the keys runs nothing is rung up, tendered or saved (every key, the
// keyboard and the scanner refused with a message), and the restart onto the
// new master it brought never comes over an open sale. One in the background
// leaves the keys live, and what is saved meanwhile goes with the next. A
// master fetched in a session whose other steps failed still asks for the
// restart, from every caller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "kernel/card_interface.h"
#include "kernel/register_context.h"
#include "office/communication.h"
#include "platform/background_runner.h"
#include "register/keyboard.h"
#include "register/program_services.h"
#include "register/register_keys.h"
#include "register/special_page.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_ftp.h"
#include "test_net.h"
#include "test_sale.h"
#include "transfer/backoffice_session.h"
#include "transfer/download_fixture.h"
#include "transfer/upload_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

const char kUser[] = "store12";
const char kPassword[] = "s3cr:t@x";
const char kRefused[] = "Communicating with the Server, Please Wait";
const char kAnnounced[] = "New Files Received: The Register Restarts After This Sale";

constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }

// Keys a sale needs: the keypad, Erase, Enter, Payment, a soft key, Product.
const ControlId kKeys[] = {Id(Control::mNumeric, 1), Id(Control::BReg, 2), Id(Control::BReg, 4), kPaymentKey,
                           Id(Control::mDept, 1),    Id(Control::BOp, 8)};

// The program's restart, counted: the one seam of the process here.
class CountedRestarts : public ProgramStandIn {
public:
    int restarts = 0;
    void RestartProgram() override { ++restarts; }
};

class SessionDuringSaleTest : public upload_fixture::UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        gComm = CommState{};
        gCommSchedule = CommScheduleState{};
        gSettings.gConnectionMode = ConnectionMode::Online;  // no dial-up around the session
        DefaultClient_Load();
        gData.CashierTable.push_back(CashierRow{"17", "1111", "Demo", 1});
        gData.gCashierCount = 1;
        gData.gNoCashiers = false;
        // A register that runs has its settings file: what the back office
        // sends it is taken.
        dir.Write("Files/1234567.SET", "100 REG01\r\n");
        Reg().services = services.Set();
        Reg().services.program = &program;
        Reg().runner = &runner;
        fs::create_directories(server / "Files");
        newProducts = CrLf({Fixed(273, {{1, "2001"}, {12, "NEWONE"}, {175, "1"}})});
        const std::string package = scratch / "p.zip";
        download_fixture::MakePackage(package, {{"1234567.PRD", newProducts}});
        server.Write("Files/1234567.PRC", download_fixture::ReadFile(package));
    }
    void TearDown() override {
        runner.RunUntilIdle(15000);
        session.reset();
        UploadTest::TearDown();
    }

    // The register's sessions go to `ftp`; their "Communication Status"
    // window is `window` when one is given.
    void UseServer(const LocalFtpServer& ftp, SessionWindow* window = nullptr) {
        ASSERT_TRUE(ftp.Running());
        SessionSetup setup;
        setup.account.hosts = {ftp.Host()};
        setup.account.user = kUser;
        setup.account.password = kPassword;
        setup.clock = &clock;
        setup.internet.url = internet.Url();
        setup.runner = &runner;
        setup.window = window;
        session = std::make_unique<BackOfficeSession>(setup, std::stop_token());
        services.transfer.session = session.get();
    }

    // Cashier 1 logged in, a new sale; the keys captioned as the window has them.
    void LogIn() {
        for (const ControlId& key : kKeys) screen.SetCaption(key, "Key");
        gReg.gCashierIndex = 1;
        gReg.gBusinessDate = "20261209";
        TestSale().mode = RegisterMode::Sales;
        Sale_Start(CurrentSale());
    }
    // A code typed or scanned, then Enter, as the keyboard hands them over.
    void Scan(const std::string& code) {
        screen.SetTextFromView(kEntryBox, code);
        Form_KeyDown(KeyCode::Enter, 0);
        Form_KeyUp(KeyCode::Enter, 0);
    }
    void Key(int code) {
        Form_KeyDown(code, 0);
        Form_KeyUp(code, 0);
    }
    // The invoices saved: the records of the invoice file after its header.
    std::uintmax_t Invoices() const {
        const fs::path file = dir / "Data/1234567.INV";
        const std::uintmax_t records = fs::exists(file) ? fs::file_size(file) / 150 : 0;
        return records > 0 ? records - 1 : 0;
    }

    ProgramServices services;
    CountedRestarts program;
    ManualRunner runner;
    TestDir server, scratch;
    LocalHttpServer internet{200};
    std::unique_ptr<BackOfficeSession> session;
    std::string newProducts;
};

// A session that runs while a sale is open: every key refused with a
// message, no line added, nothing tendered or saved; the session brings a
// new product master, and the restart onto it waits for the sale's end.
TEST_F(SessionDuringSaleTest, KeysAreRefusedWhileItRunsAndTheRestartWaitsForTheSaleToEnd) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    UseServer(ftp);
    LogIn();
    Scan("PLAIN");
    ASSERT_EQ(TestSale().itemCount, 1);
    for (const ControlId& key : kKeys) ASSERT_TRUE(screen.Enabled(key)) << key;

    std::vector<CommResult> results;
    Communicate(CurrentSale(), {CommMode::Full, true}, [&results](const CommOutcome& done) {
        results.push_back(done.result);
        if (done.mastersChanged) Restart_WhenNoSale(CurrentSale().State());
    });
    ASSERT_TRUE(results.empty());  // it waits on the server in the background

    // The keys look locked ...
    for (const ControlId& key : kKeys) EXPECT_FALSE(screen.Enabled(key)) << key;
    // ... and whatever reaches the register is refused with a message: the
    // scanner, the keyboard's keys and a touch of any button.
    struct Press {
        const char* what;
        std::function<void()> press;
    } presses[] = {
        {"a scanned code", [&] { Scan("DOZEN"); }},
        {"F2 Payment", [&] { Key(KeyCode::F2); }},
        {"F1 Total", [&] { Key(KeyCode::F1); }},
        {"Delete (Erase)", [&] { Key(KeyCode::Delete); }},
        {"F6 Void last", [&] { Key(KeyCode::F6); }},
        {"keypad 1", [] { Button_Click(Id(Control::mNumeric, 1)); }},
        {"Enter button", [] { Button_Click(Id(Control::BReg, 4)); }},
        {"Payment button", [] { Button_Click(kPaymentKey); }},
        {"Total button", [] { Button_Click(Id(Control::mTotalRegister)); }},
        {"a soft key", [] { Button_Click(Id(Control::mDept, 1)); }},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        screen.SetText(kMessageLine, "");
        p.press();
        EXPECT_EQ(screen.Text(kMessageLine), kRefused);
        EXPECT_EQ(screen.Text(kEntryBox), "");
        EXPECT_EQ(TestSale().itemCount, 1);
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_EQ(TestSale().lines[1].key, "PLAIN");
    }
    EXPECT_EQ(Invoices(), 0u);  // no sale saved
    EXPECT_EQ(program.restarts, 0);

    ASSERT_TRUE(runner.RunUntilIdle(15000));
    EXPECT_EQ(results, (std::vector<CommResult>{CommResult::Done}));
    EXPECT_EQ(dir.Read("Files/1234567.PRD"), newProducts);  // installed, read at the next start
    // The sale is open: no restart yet, the cashier is told it comes.
    EXPECT_EQ(program.restarts, 0);
    EXPECT_EQ(screen.Text(kMessageLine), kAnnounced);
    for (const ControlId& key : kKeys) EXPECT_TRUE(screen.Enabled(key)) << key;
    // The sale goes on from the working file it began with.
    Scan("DOZEN");
    EXPECT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(program.restarts, 0);
    // A tick of the communication timer with the sale open changes nothing.
    clock.Set(LocalTime{2026, 12, 9, 10, 35, 0});
    Timer_Comm_Timer();
    EXPECT_EQ(program.restarts, 0);

    // The sale ends (cancelled here): now the program restarts, once.
    Special_Process(CurrentSale(), 14);
    EXPECT_EQ(program.restarts, 1);
}

// The send after a sale runs in the background with the keys live: the next
// customer is rung up, tendered and saved while it waits on the server, and
// that sale, not in the upload it built, stays unflagged and goes with the
// next session, once. The categories it brought load only once the sale
// open when it ended has ended.
TEST_F(SessionDuringSaleTest, InTheBackgroundTheNextSaleIsRungMeanwhileAndGoesWithTheNextSession) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    UseServer(ftp);
    fs::remove(server / "Files/1234567.PRC");  // no restart in the way
    server.Write("Files/1234567.CTG", CrLf({Fixed(37, {{1, "C01"}, {8, "Coffee"}})}));
    gSettings.gSendAfterSale = true;
    gSettings.gPayBalanceOnTotal = true;
    LogIn();
    const auto categories = gData.gCategoryCount;
    Scan("PLAIN");
    Key(KeyCode::F1);  // paid in cash and saved; its send starts
    ASSERT_EQ(Invoices(), 1u);
    ASSERT_TRUE(gComm.gSessionRunning);
    EXPECT_FALSE(gComm.gSessionHoldsKeys);
    // The session logs in and builds its uploads; the marking waits.
    for (int waited = 0; waited < 150 && !fs::exists(dir / "Files/1234567.TRA"); ++waited) runner.WaitAndRun(100);
    ASSERT_TRUE(fs::exists(dir / "Files/1234567.TRA")) << "no upload was built";
    ASSERT_TRUE(gComm.gSessionRunning);

    // The next customer, meanwhile: rung up, tendered, saved.
    screen.SetText(kMessageLine, "");
    Scan("DOZEN");
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_NE(screen.Text(kMessageLine), kRefused);
    Key(KeyCode::F1);
    EXPECT_EQ(Invoices(), 2u);
    EXPECT_TRUE(TestSale().sendPending);  // its own send waits for this session
    // And a third is open when the session ends.
    Scan("PLAIN");
    ASSERT_EQ(TestSale().itemCount, 1);

    ASSERT_TRUE(runner.RunUntilIdle(15000));
    EXPECT_FALSE(gComm.gSessionRunning);
    EXPECT_EQ(ServerInvoices(server.Path()), (std::map<std::string, int>{{"0000002", 1}}));
    EXPECT_EQ(Flags(), "10");
    EXPECT_EQ(gData.gCategoryCount, categories) << "loaded under the open sale";
    EXPECT_EQ(TestSale().itemCount, 1);
    for (const ControlId& key : kKeys) EXPECT_TRUE(screen.Enabled(key)) << key;

    // The sale ends (cancelled here): the categories load, the send that
    // waited starts and takes the second sale up, once.
    Special_Process(CurrentSale(), 14);
    EXPECT_EQ(gData.gCategoryCount, categories + 1);
    ASSERT_TRUE(runner.RunUntilIdle(15000));
    EXPECT_EQ(ServerInvoices(server.Path()), (std::map<std::string, int>{{"0000002", 1}, {"0000003", 1}}));
    EXPECT_EQ(Flags(), "11");
    EXPECT_EQ(program.restarts, 0);
}

// Connection mode "1" with the send after each sale: a fixed-time session
// falls due while a sale is open, and at F1 the send that takes its place
// runs as the fixed-time session it is: its window shown, the keys held
// while it runs, its communication log printed. Before, the hidden send
// after the sale ran instead and the shown one never came.
TEST_F(SessionDuringSaleTest, AFixedTimeSessionDueDuringTheSaleRunsShownAtItsEnd) {
    LocalFtpServer ftp(server.Path(), kUser, kPassword);
    SessionWindow status;
    UseServer(ftp, &status);
    fs::remove(server / "Files/1234567.PRC");  // no restart in the way
    InternetCheckConfig check;
    check.url = internet.Url();
    services.transfer.internet = &check;
    services.transfer.runner = &runner;
    gSettings.gConnectionMode = ConnectionMode::DialUp;
    gSettings.gAutoSendTime = {"10:31", "", "", "", "", ""};
    gSettings.gSendAfterSale = true;
    gSettings.gPayBalanceOnTotal = true;
    gSettings.gPrinterType = PrinterType::Screen;  // the on-screen printout panel
    const ControlId printout{Control::Txt_Printer, 0};
    clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    LogIn();
    Scan("PLAIN");
    // The fixed time comes with the sale open: the session waits for its end.
    clock.Set(LocalTime{2026, 12, 9, 10, 31, 0});
    Timer_Comm_Timer();
    ASSERT_FALSE(gComm.gSessionRunning);
    screen.SetText(printout, "");

    Key(KeyCode::F1);  // paid in cash and saved; the session starts
    ASSERT_EQ(Invoices(), 1u);
    ASSERT_TRUE(gComm.gSessionRunning);
    EXPECT_TRUE(gComm.gSessionHoldsKeys);
    for (const ControlId& key : kKeys) EXPECT_FALSE(screen.Enabled(key)) << key;
    // The Internet answers; the session's window opens.
    for (int waited = 0; waited < 150 && !status.InSession() && gComm.gSessionRunning; ++waited) runner.WaitAndRun(100);
    ASSERT_TRUE(status.InSession());
    EXPECT_TRUE(status.Shown()) << "the session ran hidden";
    ASSERT_TRUE(runner.RunUntilIdle(15000));
    EXPECT_FALSE(gComm.gSessionRunning);
    EXPECT_EQ(ServerInvoices(server.Path()).size(), 1u);
    const std::string printed = screen.Text(printout);
    EXPECT_NE(printed.find("Connected to Internet"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Communicated Sales Information"), std::string::npos) << printed;
    for (const ControlId& key : kKeys) EXPECT_TRUE(screen.Enabled(key)) << key;
    // Nothing is left to run at the next sale's start.
    EXPECT_FALSE(TestSale().sendPending);
}

// A master fetched in a session whose uploads failed (result 3) is installed
// and asks for the restart all the same, whichever caller ran the session:
// the communicate key, the login that fetches a missing cashier table, and
// the send at the start of a sale. No sale is open: it comes at once.
TEST_F(SessionDuringSaleTest, AMasterFetchedInAFailedSessionRestartsTheProgramFromEveryCaller) {
    // The server takes no upload: every send step fails.
    LocalFtpServer ftp(server.Path(), kUser, kPassword, "stor-refused");
    UseServer(ftp);
    const std::string package = server.Read("Files/1234567.PRC");
    struct Caller {
        const char* name;
        std::function<void()> run;
    } callers[] = {
        {"the communicate key",
         [this] {
             LogIn();
             Special_Process(CurrentSale(), 1);
         }},
        {"the login that fetches the cashiers",
         [this] {
             gData.gNoCashiers = true;
             gReg.gCashierIndex = 0;
             gReg.gPromptState = PromptState::Login;
             screen.SetTextFromView(kEntryBox, "1111");
             Button_Click(Id(Control::BReg, 4));
         }},
        {"the send at the start of a sale",
         [this] {
             gReg.gCashierIndex = 1;
             gReg.gBusinessDate = "20261209";
             TestSale().sendPending = true;
             Sale_Start(CurrentSale());
         }},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.name);
        program.restarts = 0;
        dir.Write("Files/1234567.PRD", "old master\r\n");
        server.Write("Files/1234567.PRC", package);
        c.run();
        ASSERT_TRUE(runner.RunUntilIdle(15000));
        EXPECT_EQ(gComm.gCommResult, CommResult::SendFailed);
        EXPECT_EQ(dir.Read("Files/1234567.PRD"), newProducts);
        EXPECT_FALSE(fs::exists(server / "Files/1234567.PRC"));
        EXPECT_EQ(program.restarts, 1);
        EXPECT_FALSE(gCommSchedule.inSession);
    }
}

// The card terminal's address typed on the Online page while a session in
// the background fetches a new settings file: the file the back office sent
// is put in place and the address typed is its last line. Neither is lost,
// although the session renames its download over the file the address would
// have been appended to.
TEST_F(SessionDuringSaleTest, AnAddressTypedWhileASettingsFileArrivesEndsTheNewFile) {
    class TypedAddress : public WindowControlsOnly {
    public:
        std::string InputBox(const std::string&) override { return "192.168.1.50"; }
    } typed;
    TestDir gateDir;
    const std::string gate = gateDir / "open";
    LocalFtpServer ftp(server.Path(), kUser, kPassword, "gate:" + gate);
    UseServer(ftp);
    fs::remove(server / "Files/1234567.PRC");
    const std::string sent = "100 REG02\r\n136 10.0.0.7\r\n";
    server.Write("Files/1234567.SET", sent);
    const std::string settings = gConstants.paths.gFilesPath + ".SET";
    std::ofstream(settings, std::ios::binary) << "100 REG01\r\n";
    LogIn();
    // The schedule's session: hidden, in the background; it logs in and
    // waits on the server.
    Communicate(CurrentSale(), {CommMode::Full, true, true}, nullptr);
    ASSERT_TRUE(gComm.gSessionRunning);

    screen.SetListener(&typed);
    Cards().TerminalIP_Input();
    screen.SetListener(&windowControls);
    EXPECT_EQ(gSettings.gTerminalIP, "192.168.1.50");
    EXPECT_EQ(screen.Text(kMessageLine), "Terminal IP Successfully Saved");

    std::ofstream{gate};  // the back office answers: the settings file comes
    ASSERT_TRUE(runner.RunUntilIdle(15000));
    EXPECT_FALSE(gComm.gSessionRunning);
    EXPECT_FALSE(fs::exists(server / "Files/1234567.SET"));
    std::ifstream in(settings, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sent + "136 192.168.1.50\r\n");
}

}  // namespace
}  // namespace tarvo
