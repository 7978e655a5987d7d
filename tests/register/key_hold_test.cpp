// Every key held while the register waits on the back office, the line or a
// printer, on the real register, sale engine, pages and online services: the
// waits run on the register's runner against a dispatcher on 127.0.0.1, and
// their completions come only when the test lets them, so the keys are
// pressed in the middle of each wait through the keyboard's handlers as the
// window hands them over. Nothing a key would do happens: the sale, the page,
// the keys drawn and the printer stay as they were, each key is refused with
// the register's word and what it typed is emptied again. Once the wait ends
// the register sells on.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/dispatcher_stub.h"
#include "backoffice/online_state.h"
#include "common/fields.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "office/communication.h"
#include "office/opening.h"
#include "online/price_change.h"
#include "platform/background_runner.h"
#include "platform/internet.h"
#include "print/cups_fixture.h"
#include "print/labels.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "print/spooler.h"
#include "register/keyboard.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register/register_keys.h"
#include "register/system_page.h"
#include "register/total_key.h"
#include "sale/sale_save.h"
#include "sale/sale_start.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "test_sale.h"

namespace tarvo {
namespace {

constexpr const char* kTerminal = "1234567";
constexpr const char* kRefused = "Request In Progress, Please Wait ... ";
const ControlId kEntry{Control::txtDEA, 0};
const ControlId kLine{Control::txtCIA, 0};

constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }

// What the cashier sees and keeps of the register: the sale's lines and
// tenders, the page, every key drawn enabled, and what the printer (and the
// drawer behind it) has been sent.
struct Seen {
    std::string text;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << s.text; }

// A key or touch as it reaches the register, by name.
struct Press {
    const char* what;
    std::function<void()> press;
};

class KeyHoldTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path(), kTerminal);
        gTerminalNumber = kTerminal;
        gComm = CommState{};
        gCommSchedule = CommScheduleState{};
        gSaleSave = SaleSaveState{};
        gOnline = OnlineState{};
        gLabel = LabelState{};
        dir.Write("Files/1234567.PRD", CrLf({Fixed(273, {{1, "101"}, {12, "1003"}, {60, "Green Tea"}, {175, "2"}}),
                                             Fixed(273, {{1, "102"}, {12, "1004"}, {60, "Black Tea"}, {175, "3"}})}));
        Parse_FileProduct();
        DefaultClient_Load();
        gData.CashierTable.push_back(CashierRow{"00000017", "1111", "Demo", 1});
        gData.gCashierCount = 1;
        gData.gNoCashiers = false;
        Reg().services = services.Set();
        Reg().runner = &runner;
        Reg().programFolder = dir.Path();
        ASSERT_TRUE(stub.Bound());
        stub.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        stub.SetHandler([](const DispatcherCall& call) { return Answer(call); });
        check.url = internet.Url();
        services.transfer.internet = &check;
        gSettings.gConnectionMode = ConnectionMode::Online;
        gSettings.gExtrasPageOn = true;
        gSettings.gProductKeyMode = ProductKey::Number;
        gSettings.gPrinterType = PrinterType::Com1;
        if (Captured()) printer.emplace();
        // Cashier 1 logged in, a new sale on the first department page; the
        // keys captioned as the window has them.
        for (int k = 1; k <= 24; ++k) screen.SetCaption(Id(Control::mDept, k), "Key");
        for (int k = 1; k <= 8; ++k) {
            screen.SetCaption(Id(Control::BOp, k), "Op");
            screen.SetCaption(Id(Control::BDep, k), "Page");
        }
        for (int k = 1; k <= 6; ++k) screen.SetCaption(Id(Control::BSys, k), "Sys");
        for (int k = 1; k <= 4; ++k) screen.SetCaption(Id(Control::BReg, k), "Reg");
        gReg.gCashierIndex = 1;
        gReg.gBusinessDate = "20261209";
        TestSale().mode = RegisterMode::Sales;
        Sale_Start(CurrentSale());
        gReg.gKeyPage = KeyPage::Department1;
    }
    void TearDown() override {
        runner.RunUntilIdle(15000);
        printer.reset();
        Data_CloseAll(gData);
        RegisterTest::TearDown();
    }

    // The printer's bytes are caught by the printer output's capture; a
    // test on the print server reads them there instead.
    virtual bool Captured() const { return true; }

    // The back office: a test that succeeds, documents and lines numbered,
    // a product's class, an order's label line, the shipping lines.
    static DispatcherAnswer Answer(const DispatcherCall& call) {
        const std::string data = call.Param("data");
        switch (call.Task()) {
        case 1: return {200, "<category>HW</category><class>Tools</class><department>Hardware</department>"};
        case 14:
            return {200, data.find("<line number>1<") != std::string::npos
                             ? "<purchase number>77</purchase number><product id>9</product id><product "
                               "number>1003</product number><order quantity>1</order quantity>"
                             : "<purchase number></purchase number>"};
        case 12: return {200, "<purchase order number>55</purchase order number>"};
        case 13: return {200, "<purchase order line>1</purchase order line>"};
        case 6: return {200, "<order number>" + data + "</order number>"};
        default: return {200, "<result>successful</result><value>1</value>"};
        }
    }

    // A code typed or scanned into the entry box, then Enter, as the window
    // hands them over.
    void Scan(const std::string& code) {
        screen.SetTextFromView(kEntry, code);
        Key(KeyCode::Enter);
    }
    void Key(int code, int shift = 0) {
        Form_KeyDown(code, shift);
        Form_KeyUp(code, shift);
    }
    // The keys of the keyboard, the numeric pad and a scanner, and touches.
    std::vector<Press> Presses() {
        return {
            {"a scanned code", [this] { Scan("1003"); }},
            {"a code typed and Enter", [this] { Scan("1004"); }},
            {"Delete", [this] { Key(KeyCode::Delete); }},
            {"Insert",
             [this] {
                 screen.SetTextFromView(kEntry, "5");
                 Key(KeyCode::Insert);
             }},
            {"F5", [this] { Key(KeyCode::F5); }},
            {"F1 Total", [this] { Key(KeyCode::F1); }},
            {"F2 Payment", [this] { Key(KeyCode::F2); }},
            {"F6 Void last", [this] { Key(KeyCode::F6); }},
            {"F8 Clock", [this] { Key(KeyCode::F8); }},
            {"the pad's *",
             [this] {
                 screen.SetTextFromView(kEntry, "3");
                 Key(KeyCode::NumMultiply);
             }},
            {"the pad's /",
             [this] {
                 screen.SetTextFromView(kEntry, "2");
                 Key(KeyCode::NumDivide);
             }},
            {"the pad's +",
             [this] {
                 gSettings.gKeyboardHints = 1;
                 gReg.gHighlightKey = 1;
                 Key(KeyCode::NumAdd);
                 gSettings.gKeyboardHints = 0;
             }},
            {"Shift+F11", [this] { Key(KeyCode::F11, KeyShift::Shift); }},
            {"a touch of Enter", [] { Button_Click(Id(Control::BReg, 4)); }},
            {"a touch of a soft key", [] { Button_Click(Id(Control::mDept, 1)); }},
        };
    }

    Seen Now() const {
        std::ostringstream out;
        const SaleState& s = TestSale();
        out << "mode " << static_cast<int>(s.mode) << ", lines";
        for (int i = 1; i <= s.itemCount; ++i) out << " " << s.lines[i].key << "x" << s.lines[i].quantity;
        out << ", tenders " << s.paymentCount << ", page " << static_cast<int>(gReg.gKeyPage) << ", question "
            << gReg.gPromptLineActive << gReg.gPromptLine << ", enabled";
        const std::pair<Control, int> groups[] = {{Control::BReg, 4},     {Control::BOp, 8},
                                                  {Control::BSys, 6},     {Control::BDep, 8},
                                                  {Control::mDept, 24},   {Control::mNumeric, 12},
                                                  {Control::BPayment, 0}, {Control::mTotalRegister, 0}};
        for (const auto& [name, count] : groups) {
            out << " ";
            for (int i = count == 0 ? 0 : 1; i <= count; ++i) out << (screen.Enabled(Id(name, i)) ? '1' : '0');
        }
        if (printer) out << ", printed [" << printer->bytes << "]";
        return {out.str()};
    }

    // The wait `start` begins is pressed through with every key; then it
    // ends, `after` does what the register asks then, and a code scanned is
    // sold.
    void PressThrough(const char* lock, const std::function<void()>& start,
                      const std::function<void()>& after = nullptr) {
        SCOPED_TRACE(lock);
        start();
        ASSERT_GT(runner.Pending(), 0) << "no wait started";
        const Seen before = Now();
        for (const Press& p : Presses()) {
            SCOPED_TRACE(p.what);
            screen.SetText(kLine, "");
            p.press();
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(screen.Text(kLine), kRefused);
            EXPECT_EQ(screen.Text(kEntry), "");
        }
        ASSERT_TRUE(runner.RunUntilIdle(30000));
        if (after) after();
        // The register works on: the next code scanned is sold (in the next
        // sale when the wait ended the sale).
        const int lines = gSaleSave.gSaleFinished ? 0 : TestSale().itemCount;
        Scan("1004");
        ASSERT_EQ(TestSale().itemCount, lines + 1) << screen.Text(kLine);
        EXPECT_EQ(TestSale().lines[lines + 1].key, "1004");
    }

    TestDir dir;
    ProgramServices services;
    ManualRunner runner;
    DispatcherStub stub;
    LocalHttpServer internet{200};
    InternetCheckConfig check;
    std::optional<PrinterCapture> printer;
};

TEST_F(KeyHoldTest, NoKeyActsWhileAWaitHoldsTheKeys) {
    struct Lock {
        const char* what;
        std::function<void()> start;
    };
    const Lock locks[] = {
        {"the server test", [] { System_Process(CurrentSale(), 6); }},
        {"the connection test", [] { System_Process(CurrentSale(), 8); }},
        {"the web-shop import", [] { Online().Online_Process(CurrentSale(), 21); }},
        {"the shipping export",
         [this] {
             Online().Online_Process(CurrentSale(), 24);
             Scan("1");
             Scan("2");
         }},
        {"labels by purchase order",
         [this] {
             screen.SetTextFromView(kEntry, "77");
             Online().Online_Process(CurrentSale(), 4);
         }},
        {"the purchase order fetch",
         [this] {
             screen.SetTextFromView(kEntry, "55");
             Online().Online_Process(CurrentSale(), 2);
         }},
        {"the price change",
         [this] {
             gSettings.gSiteId = "1";
             Online_Service_ChangePrice(runner, "101", "2.50");
         }},
        {"Print Label's look-up",
         [this] {
             dir.Write("Files/1234567.LBL", CrLf({"11NUM N:"}));
             dir.Write("label.txt", CrLf({"3Class: "}));
             Label_Read_Setup();
             Scan("1003");
             screen.SetTextFromView(kEntry, "");
             Label_Print(CurrentSale());
         }},
        {"the Total key's document send",
         [this] {
             TestSale().mode = RegisterMode::NewPurchaseOrder;
             TestSale().purchaseVendor = "V1";
             Scan("1003");
             mTotalRegister_Click(CurrentSale());
         }},
    };
    for (const Lock& l : locks) {
        PressThrough(l.what, l.start);
        // The next lock starts on a new sale.
        gSaleSave.gSaleFinished = false;
        TestSale().mode = RegisterMode::Sales;
        Sale_Start(CurrentSale());
        gReg.gKeyPage = KeyPage::Department1;
    }
}

// The waits on the print server (printer type "6"): Printer Test and the
// drawer kick at a cashier's login. What the printer got is read from the
// queue's device, up to a job the test sends last: only the wait's own
// printout comes before it.
class KeyHoldSpoolerTest : public CupsSpoolerTest<KeyHoldTest> {
protected:
    bool Captured() const override { return false; }
    void SetUp() override {
        CupsSpoolerTest<KeyHoldTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gSettings.gPrinterType = PrinterType::Spooler;
        gSettings.gPrinterTypeText = "6";
        print_golden::UseReadableCodes();
        print_golden::SetCode(4, "D");
        PrinterCodes_Load();
    }
    // The jobs the printer got, up to the test's own last one.
    std::vector<std::string> Printed() {
        std::string error, queue;
        EXPECT_TRUE(Spooler_FindQueue("", queue, error, {}) && Spooler_Submit(queue, "END", error, {})) << error;
        std::vector<std::string> jobs;
        for (int i = 0; i < 10; ++i) {
            const std::string job = ReceiveJob();
            if (job == "END" || job.rfind("(", 0) == 0) break;
            jobs.push_back(job);
        }
        return jobs;
    }
};

TEST_F(KeyHoldSpoolerTest, NoKeyActsWhileThePrintServerIsWaitedFor) {
    PressThrough("Printer Test", [] { System_Process(CurrentSale(), 7); });
    std::vector<std::string> jobs = Printed();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].find("This is a printer test....."), std::string::npos) << jobs[0];

    // Print Label: the labels of the line the wait above ended on wait on the
    // print server.
    dir.Write("Files/1234567.LBL", CrLf({"11NUM N:"}));
    Label_Read_Setup();
    ASSERT_EQ(TestSale().itemCount, 1);
    PressThrough("Print Label", [] { Label_Print(CurrentSale()); });
    jobs = Printed();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], "N:1004\r\n");

    // A cashier logs in, the drawer opens for the opening amount; the code
    // typed again and an amount typed early are no second login.
    Logout(CurrentSale());
    gSettings.gDrawerAtOpening = true;
    gSettings.gZeroOpening = false;
    PressThrough(
        "the drawer kick at the login", [this] { Scan("1111"); },
        [this] {
            EXPECT_EQ(screen.Text(kLine), "Enter Drawer's Opening Amount & Select Enter");
            Scan("100");
        });
    jobs = Printed();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].find('D'), std::string::npos) << jobs[0];
}

}  // namespace
}  // namespace tarvo
