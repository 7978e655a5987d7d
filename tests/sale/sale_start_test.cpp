/*
 * Tests the register's sale-start path: Register_Reset opening the login prompt, the automatic
 * login that starts a sale at once, Sale_Start clearing a sale and restoring its defaults, and the
 * key lock and unlock, receipt-clearing and entry-box routines it relies on. SaleStartTest builds
 * on RegisterTest, points the register at a temporary terminal folder and at StartServices, which
 * records each service call and answers as each test configures it. Helpers seed the shared
 * globals (gData, gReg, gSettings, gPrint) with demo cashiers and clients or fill every sale field
 * with leftovers. Each test then calls one routine and checks the screen model, the timers and the
 * recorded calls. Because the globals outlive a test, TearDown resets them, and looping tests
 * reset or overwrite what each case reads.
 */
#include "sale/sale_start.h"
#include "print/printer_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/comm_state.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "register/register_fixture.h"
#include "register/screen_actions.h"
#include "register_mode_print.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Single controls use index 0; key groups and receipt rows are addressed from index 1, as the
// loops below show.
constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }

// Records what the sale start asks of the subsystems around it and answers
// as the test sets it up.
class StartServices : public RegisterServices {
public:
    // Names of the service calls in the order made; Count and Called match whole strings, so a
    // session must be looked for with its mode, as in "Communicate(0)".
    std::vector<std::string> calls;

    // answers
    bool greetingFails = false;        // the customer display does not answer the greeting
    // Passed as the second field of the CommOutcome handed back; the scheduled-send test expects
    // RestartProgram only when this is true.
    bool commUpdatesProducts = false;  // the session brings product or client files
    // Copied into gReg.gDateText by Date_Set, which is where the window title later gets its date.
    std::string dateText = "9/December/2026";

    // The string_view is turned into a std::string so that std::count compares whole strings
    // against the stored calls.
    int Count(std::string_view call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), std::string(call)));
    }
    bool Called(std::string_view call) const { return Count(call) > 0; }

    void Date_Set() override {
        Note("Date_Set");
        gReg.gDateText = dateText;
    }
    // The continuation runs at once, inside this call, with CommResult::Done, so the sale start
    // carries on before Communicate returns; a null continuation is skipped.
    void Communicate(Sale&, const CommRequest& request, std::function<void(const CommOutcome&)> then) override {
        Note("Communicate(" + std::to_string(static_cast<int>(request.mode)) + ")");
        if (then) then(CommOutcome{CommResult::Done, commUpdatesProducts});
    }
    void RestartProgram() override { Note("RestartProgram"); }
    // Each display operation leaves its own outcome, as the display does.
    void Customer_Greeting() override {
        Note("Customer_Greeting");
        // Every greeting overwrites the outcome, so a success after a failure clears the error
        // that DisplayError reports.
        displayError_ = greetingFails ? 1 : 0;
    }
    std::int16_t DisplayError() const override { return displayError_; }

private:
    // Takes the name by value and moves it into calls, so callers can pass temporaries built with
    // operator+.
    void Note(std::string call) { calls.push_back(std::move(call)); }
    std::int16_t displayError_ = 0;
};

class SaleStartTest : public RegisterTest {
protected:
    // Used as the terminal folder name, as gTerminalNumber, as the base name of the client file
    // written by DemoClients, and it appears in parentheses in the expected window titles.
    static constexpr const char* kTerminal = "1234567";

    // The base fixture is set up first, so the folder, the services and the terminal number set
    // here are not overwritten by it.
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path(), kTerminal);
        Reg().services = &services;
        Reg().services.print = &printer;  // the real print-to-screen mode
        gTerminalNumber = kTerminal;
    }
    void TearDown() override {
        // The globals persist from test to test, so the loaded data is reset and the program log
        // closed before the base fixture tears down.
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    // A line of the settings file ("305 5").
    static void Setting(const std::string& line) {
        std::string detail;
        // Applies one settings-file line through the real parser. Because this is a void helper, a
        // failed ASSERT only returns from the helper; the failure is still recorded against the
        // test.
        ASSERT_TRUE(Setup_ApplyLine(gSettings, line, detail)) << line << ": " << detail;
    }

    // A line of the received client file: id 1-8, account type 11, number
    // 12-19, name 20-49, telephone 140-159, discount 205-209, price level 210.
    static std::string ClientLine(std::string_view id, std::string_view number, std::string_view name,
                                  std::string_view phone) {
        // Starts from 210 spaces so every column up to the price level exists. put turns a 1-based
        // column into a 0-based offset: put(12, "1001") overwrites characters 11 to 14, and
        // replace with an equal count keeps the length at 210.
        std::string line(210, ' ');
        auto put = [&](std::size_t column, std::string_view text) { line.replace(column - 1, text.size(), text); };
        put(1, id);
        put(11, "0");
        put(12, number);
        put(20, name);
        put(140, phone);
        put(205, "0");
        put(210, "1");
        return line;
    }

    // The demo store's first clients, loaded as at start-up.
    void DemoClients() {
        std::string text;
        // Each record ends with CRLF; the four records are read back in file order, so record 4 is
        // the last client, as the default-client test expects.
        for (const std::string& l :
             {ClientLine("1", "1", "Cash Customer", ""), ClientLine("1001", "1001", "Martin Dubois", "555-0101"),
              ClientLine("1002", "1002", "Sarah Johnson", "555-0102"),
              ClientLine("1003", "1003", "Luc Tremblay", "555-0103")})
            text += l + "\r\n";
        // Written under Files with the terminal number as its name, which is where
        // Parse_FileClient finds it.
        dir.Write("Files/" + std::string(kTerminal) + ".CLI", text);
        Parse_FileClient();
        ASSERT_EQ(gData.gClientCount, 4);
    }

    // The demo store's cashiers (levels 1, 3 and 2).
    static void DemoCashiers() {
        // Row 0 is left empty so cashiers are numbered from 1; gCashierIndex 2 then names the
        // level-3 Head Cashier that the sale-start title test expects.
        gData.CashierTable = {CashierRow{}, CashierRow{"1", "1111", "Demo Cashier", 1},
                              CashierRow{"2", "2222", "Head Cashier", 3},
                              CashierRow{"3", "3333", "Evening Cashier", 2}};
        gData.gCashierCount = 3;
        // Marks that a cashier file was read; the fixture starts with it true, as
        // LoginPromptSaysWhenTheTerminalHasNoCashiers asserts.
        gData.gNoCashiers = false;
    }

    // A logged-in cashier between sales, the demo store's client file loaded.
    void LoggedInWithClients() {
        DemoCashiers();
        DemoClients();
        // Sets the login results directly, without going through a login, so that Sale_Start tests
        // begin between sales.
        gReg.gCashierIndex = 2;
        gReg.gBusinessDate = "20261209";
        gReg.gDateText = "9/December/2026";
        gReg.gPromptState = PromptState::None;
    }

    const std::string& MessageLine() const { return screen.Text(kMessageLine); }
    bool Enabled(Control name, int index = 0) const { return screen.Enabled(Id(name, index)); }

    // Every key group Buttons_Lock and Buttons_Unlock act on.
    void SetAllKeys(bool on) {
        // Sets every index of each group in kKeyGroups, plus Total and Payment, so a test can see
        // whether a routine turns keys on or off rather than merely leaving them.
        for (auto [name, count] : kKeyGroups)
            for (int i = 1; i <= count; ++i) screen.SetEnabled(Id(name, i), on);
        screen.SetEnabled(Id(Control::mTotalRegister), on);
        screen.SetEnabled(Id(Control::BPayment), on);
    }
    // Key counts per group; indexes run from 1 to the count, matching the loops in the lock and
    // unlock tests.
    static constexpr std::pair<Control, int> kKeyGroups[] = {{Control::mDept, 24}, {Control::BOp, 8},
                                                             {Control::BSys, 6},   {Control::BDep, 8},
                                                             {Control::BReg, 4},   {Control::mNumeric, 12}};

    TestDir dir;
    StartServices services;
    PrintingImpl printer;
};

// ---- Register_Reset ----------------------------------------------------------------------

TEST_F(SaleStartTest, RegisterResetOpensTheLoginPromptWithTheKeysLockedForLogin) {
    DemoCashiers();
    Setting("220 Demo Store - Register 1");
    // A nonzero entered amount would choose a different lock level, so Register_Reset must clear
    // it before locking the keys.
    gReg.gEnteredAmount = Money::FromUnits(50);  // left by a paid-out
    TestSale().itemCount = 3;
    screen.Show(kGreeting, false);
    SetAllKeys(true);

    Register_Reset(CurrentSale());

    EXPECT_EQ(screen.Caption(kGreeting), "Welcome to\r\nDemo Store - Register 1");
    EXPECT_EQ(screen.State(kGreeting).font.name, "Cambria");
    EXPECT_EQ(screen.State(kGreeting).font.size, 36);
    EXPECT_TRUE(screen.Visible(kGreeting));
    EXPECT_EQ(services.Count("Customer_Greeting"), 1);
    EXPECT_EQ(gReg.gPromptState, PromptState::Login);
    EXPECT_EQ(MessageLine(), "Type Cashier Number & Select Enter Button");
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    EXPECT_TRUE(gReg.gEnteredAmount.IsZero());
    EXPECT_EQ(TestSale().itemCount, 0);
    // Nobody logged in can type a code, erase, press Enter and clock in or out.
    for (int k = 1; k <= 24; ++k) EXPECT_FALSE(Enabled(Control::mDept, k)) << k;
    for (int k = 1; k <= 12; ++k) EXPECT_TRUE(Enabled(Control::mNumeric, k)) << k;
    EXPECT_TRUE(Enabled(Control::BOp, 3));
    EXPECT_FALSE(Enabled(Control::BOp, 8));
    EXPECT_FALSE(Enabled(Control::BSys, 2));
    EXPECT_FALSE(Enabled(Control::BDep, 1));
    EXPECT_FALSE(Enabled(Control::BReg, 1));
    EXPECT_TRUE(Enabled(Control::BReg, 2));
    EXPECT_FALSE(Enabled(Control::BReg, 3));
    EXPECT_TRUE(Enabled(Control::BReg, 4));
    EXPECT_FALSE(Enabled(Control::mTotalRegister));
    EXPECT_FALSE(Enabled(Control::BPayment));
    // Nobody was logged in.
    EXPECT_EQ(gReg.gCashierIndex, 0);
    EXPECT_TRUE(gReg.gBusinessDate.empty());
    EXPECT_FALSE(services.Called("Date_Set"));
}

// The greeting uses the terminal description when it is set; otherwise it uses the first header
// line with outer spaces trimmed, and if both are empty only "Welcome to\r\n" is left.
TEST_F(SaleStartTest, GreetingNamesTheTerminalOrElseTheTrimmedFirstHeaderLine) {
    struct Case {
        const char* description;  // setting 220
        const char* header;       // setting 805
        const char* greeting;
    } cases[] = {
        {"", "   DEMO STORE   ", "Welcome to\r\nDEMO STORE"},
        {"Lane 2", "DEMO STORE", "Welcome to\r\nLane 2"},
        {"", "", "Welcome to\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + "/" + c.header);
        gSettings.gTerminalDescription = c.description;
        gSettings.gHeaderLine[0] = c.header;
        Register_Reset(CurrentSale());
        EXPECT_EQ(screen.Caption(kGreeting), c.greeting);
    }
}

TEST_F(SaleStartTest, LoginPromptSaysWhenTheTerminalHasNoCashiers) {
    // No cashier file has been loaded in this test, so the register must say so at the login
    // prompt.
    ASSERT_TRUE(gData.gNoCashiers);
    Register_Reset(CurrentSale());
    EXPECT_EQ(gReg.gPromptState, PromptState::Login);
    EXPECT_EQ(MessageLine(), "No Cashier Information Available for This Terminal");
}

// ---- Login_Automatic -----------------------------------------------------------------------

TEST_F(SaleStartTest, PriceCheckerLogsTheFirstCashierInAndStartsASaleAtOnce) {
    // The setting this test's name ties to the price-checker register, the case in which
    // Register_Reset logs in by itself.
    Setting("485 27");
    DemoCashiers();
    DemoClients();
    // StockCount is one of the modes a sale start keeps, so finding PriceChecker afterwards shows
    // that the login applied the home mode.
    TestSale().mode = RegisterMode::StockCount;  // a mode a sale start would keep: the login takes the home mode
    screen.SetVisible(kRegisterForm, false);

    Register_Reset(CurrentSale());

    EXPECT_EQ(gReg.gCashierIndex, 1);
    EXPECT_EQ(gReg.gBusinessDate, "20261209");
    // The automatic login sets the date once and records the business date from it, as a manual
    // login would.
    EXPECT_EQ(services.Count("Date_Set"), 1);
    EXPECT_EQ(MessageLine(), "Cashier Login Successful");
    EXPECT_EQ(TestSale().mode, RegisterMode::PriceChecker);
    EXPECT_TRUE(screen.Visible(kRegisterForm));
    // The sale is open: no login prompt, nothing masked, the keys usable.
    EXPECT_EQ(gReg.gPromptState, PromptState::None);
    EXPECT_FALSE(gReg.gLoggedOut);
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0);
    EXPECT_FALSE(gReg.gEntryMasked);
    EXPECT_FALSE(screen.Visible(kGreeting));
    EXPECT_TRUE(Enabled(Control::BPayment));
    EXPECT_EQ(screen.Title(), "Corlant 18.03.14 Kaspen (1234567)  9/December/2026 Demo Cashier");
}

TEST_F(SaleStartTest, PriceCheckerWithAnEmptyCashierTableStaysAtTheLoginPrompt) {
    Setting("485 27");
    // The two ways of having no cashier: no file at all, where gNoCashiers stays true after
    // Data_Reset, or a file that was read but held no rows.
    struct Case {
        const char* name;
        std::function<void()> empty;
    } cases[] = {
        {"no cashier file", [] {}},
        {"a cashier file without cashiers", [] { gData.gNoCashiers = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh data, register and sale state, because the previous case's
        // Register_Reset left its own state behind.
        Data_Reset(gData);
        RegisterState_Reset();
        TestSale() = SaleState{};
        c.empty();
        Register_Reset(CurrentSale());
        EXPECT_EQ(gReg.gPromptState, PromptState::Login);
        EXPECT_EQ(MessageLine(), "No Cashier Information Available for This Terminal");
        EXPECT_EQ(gReg.gCashierIndex, 0);
        EXPECT_TRUE(gReg.gBusinessDate.empty());
        EXPECT_TRUE(gReg.gLoggedOut);
        EXPECT_TRUE(screen.Visible(kGreeting));
        EXPECT_TRUE(Enabled(Control::BOp, 3));
        EXPECT_FALSE(Enabled(Control::BPayment));
        EXPECT_FALSE(services.Called("Date_Set"));
        EXPECT_EQ(TestSale().itemCount, 0);  // no sale started
    }
}

// ---- Sale_Start ----------------------------------------------------------------------------

// Every field a sale start resets, left as the last sale and the cashier's
// keys might leave it.
void DirtySale() {
    // Every field gets a value different from what a sale start sets, so each reset the tests
    // expect becomes visible; lines run from 1 to kMaxSaleLines and tenders from 1 to 10.
    SaleState& s = TestSale();
    for (int i = 1; i <= kMaxSaleLines; ++i) {
        s.lines[i].key = "K" + std::to_string(i);
        s.lines[i].product = "P";
        s.lines[i].description = "Desc";
        s.lines[i].quantity = -2.5;
        s.lines[i].listPrice = Money::FromCents(199);
        s.lines[i].unitPrice = Money::FromCents(150);
        s.lines[i].extension = Money::FromCents(-375);
        s.lines[i].priceUnits = 12;
        s.lines[i].taxFlags = "tn ";
        s.lines[i].department = "D1";
        s.lines[i].note = "Manual Price";
        s.lines[i].hasNote = true;
        s.lines[i].kitComponent = true;
        s.lines[i].sourceIndex = 7;
    }
    for (int k = 1; k <= 10; ++k) {
        s.payments[k].type = "1";
        s.payments[k].description = "Cash";
        s.payments[k].amount = Money::FromUnits(20);
        s.payments[k].reference = "R";
        s.payments[k].cardNumber = "4111";
        s.payments[k].cardExpiry = "1230";
        s.payments[k].cardHolder = "HOLDER";
        s.payments[k].cardData = "DATA";
        s.payments[k].entryKind = CardEntry::Swiped;
    }
    s.itemCount = kMaxSaleLines;
    // Receipt scroll and selection far from the start, to show that Sale_Start scrolls back to the
    // first line with nothing selected.
    Reg().receipt.topLine = 394;
    Reg().receipt.selectedLine = 4;
    s.caseLetter = "b";
    s.paid = Money::FromUnits(10);
    s.paymentCount = 3;
    s.tenderLinesAdded = true;
    s.change = Money::FromCents(250);
    s.saleDiscount = Money::FromUnits(1);
    s.taxStatus = 5;
    s.taxExempt = {false, true, true, true};
    s.taxRate = {0, 9, 9, 9};
    gReg.gCardRequest.gCardAddress = "1 Main Street";
    gReg.gCardRequest.gCardZip = "12345";
    s.scaleRequestCount = 7;
    s.cardInSale = true;
    s.saleReference = "REF-1";
    s.clientPriceLevel = 3;
    s.returnMode = s.exchangeMode = s.exchangeStarted = true;
    s.searchKind = EntryPage::NewClient;
    s.salesmanIndex = 2;
    s.docDeliveryDate = "20250101";
    s.docPriority = "3";
    s.docType = "5";
    s.docComment = "rush";
    s.docCancelBackOrders = "2";
    s.docSupplyMethod = s.docDeliveryMethod = "9";
    s.priceSearch = s.stockSearch = true;
    gData.gManualPrice = true;
    gReg.gEntryMasked = true;
    gReg.gCardBusy = gPrint.gPrintToScreen = gReg.gPromptLineActive = true;
    gReg.gLoggedOut = true;
    gReg.gManagerIndex = 1;
    gReg.gHighlightKey = 9;
}

// A register whose printer is its screen (Tarvo.ini PrintToScreen=1) starts
// every sale in print-to-screen mode, whatever the last printout left; any
// other register ends the mode.
TEST_F(SaleStartTest, ARegisterThatPrintsOnItsScreenStartsEverySaleInPrintToScreenMode) {
    // In every case the mode after the start equals screenIsPrinter, whatever it was before.
    struct Case {
        bool screenIsPrinter, before, after;
    };
    for (const Case c :
         {Case{true, false, true}, Case{true, true, true}, Case{false, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.screenIsPrinter) + std::to_string(c.before));
        LoggedInWithClients();
        gPrint.gScreenIsPrinter = c.screenIsPrinter;
        gPrint.gPrintToScreen = c.before;
        Sale_Start(CurrentSale());
        EXPECT_EQ(gPrint.gPrintToScreen, c.after);
    }
}

TEST_F(SaleStartTest, SaleStartClearsEveryLineTenderAndSaleField) {
    LoggedInWithClients();
    // A pending prompt such as the opening amount must be closed to None by the sale start.
    gReg.gPromptState = PromptState::OpeningAmount;  // the opening amount was just taken
    // These three feed the order document defaults checked below: docType from gOrderTypeDefault,
    // docDeliveryMethod from setting 155 and docSupplyMethod from setting 156.
    gSettings.gOrderTypeDefault = "2";
    Setting("155 4");
    Setting("156 6");
    DirtySale();
    screen.SetText(kEntryBox, "1111");
    screen.SetPasswordChar(kEntryBox, '*');
    // Tender rows 7 to 9 on the screen are filled so the test can see the start empty them too.
    for (int row = 7; row <= 9; ++row) {
        screen.SetText(Id(Control::Tr_Title, row), "Cash");
        screen.SetText(Id(Control::Tr_Amount, row), "$20.00");
    }

    Sale_Start(CurrentSale());

    const SaleState& s = TestSale();
    for (int i = 1; i <= kMaxSaleLines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(s.lines[i].key, "");
        EXPECT_EQ(s.lines[i].product, "");
        EXPECT_EQ(s.lines[i].description, "");
        EXPECT_EQ(s.lines[i].quantity, 0);
        EXPECT_TRUE(s.lines[i].listPrice.IsZero());
        EXPECT_TRUE(s.lines[i].unitPrice.IsZero());
        EXPECT_TRUE(s.lines[i].extension.IsZero());
        // The price-unit divisor resets to 1, not 0.
        EXPECT_EQ(s.lines[i].priceUnits, 1);
        EXPECT_EQ(s.lines[i].taxFlags, "");
        EXPECT_EQ(s.lines[i].department, "");
        EXPECT_EQ(s.lines[i].note, "");
        EXPECT_FALSE(s.lines[i].hasNote);
        EXPECT_FALSE(s.lines[i].kitComponent);
        EXPECT_EQ(s.lines[i].sourceIndex, 0);
        // Stops after the first line that fails, so a broken reset reports once rather than for
        // every line.
        if (HasFailure()) break;
    }
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("tender " + std::to_string(k));
        const SalePayment& p = s.payments[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.type + p.description + p.reference, "");
        EXPECT_EQ(p.cardNumber + p.cardExpiry + p.cardHolder + p.cardData, "");
        EXPECT_TRUE(p.amount.IsZero());
        EXPECT_EQ(p.entryKind, CardEntry::None);
    }
    for (int row = 7; row <= 9; ++row) {
        EXPECT_EQ(screen.Text(Id(Control::Tr_Title, row)), "") << row;
        EXPECT_EQ(screen.Text(Id(Control::Tr_Amount, row)), "") << row;
    }

    EXPECT_EQ(s.itemCount, 0);
    EXPECT_EQ(Reg().receipt.topLine, 1);
    EXPECT_EQ(Reg().receipt.selectedLine, 0);
    EXPECT_EQ(s.caseLetter, "");
    EXPECT_TRUE(s.paid.IsZero());
    EXPECT_EQ(s.paymentCount, 0);
    EXPECT_FALSE(s.tenderLinesAdded);
    EXPECT_TRUE(s.change.IsZero());
    EXPECT_TRUE(s.saleDiscount.IsZero());
    EXPECT_FALSE(gData.gManualPrice);
    EXPECT_EQ(gReg.gCardRequest.gCardAddress + gReg.gCardRequest.gCardZip, "");
    // The scale request counter resets to -1, not 0.
    EXPECT_EQ(s.scaleRequestCount, -1);
    EXPECT_FALSE(s.cardInSale);
    EXPECT_EQ(s.saleReference, "");
    EXPECT_EQ(s.clientPriceLevel, 1);
    EXPECT_FALSE(s.returnMode);
    EXPECT_FALSE(s.exchangeMode);
    EXPECT_FALSE(s.exchangeStarted);
    EXPECT_EQ(s.searchKind, EntryPage::None);
    EXPECT_EQ(s.salesmanIndex, 0);
    EXPECT_EQ(gReg.gManagerIndex, 0);
    EXPECT_EQ(gReg.gPromptState, PromptState::None);
    EXPECT_FALSE(gReg.gLoggedOut);
    EXPECT_FALSE(gReg.gCardBusy);
    EXPECT_FALSE(gPrint.gPrintToScreen);
    EXPECT_FALSE(gReg.gPromptLineActive);
    // The next scan still only shows a price or the stock.
    EXPECT_TRUE(s.priceSearch);
    EXPECT_TRUE(s.stockSearch);

    // Order documents start from the store's defaults.
    EXPECT_EQ(s.docDeliveryDate, "20261209");
    EXPECT_EQ(s.docPriority, "1");
    EXPECT_EQ(s.docType, "2");
    EXPECT_EQ(s.docComment, "");
    EXPECT_EQ(s.docCancelBackOrders, "1");
    EXPECT_EQ(s.docSupplyMethod, "6");
    EXPECT_EQ(s.docDeliveryMethod, "4");

    // The entry box: empty, not masked, with the focus.
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0);
    EXPECT_FALSE(gReg.gEntryMasked);
    EXPECT_EQ(screen.Focus(), kEntryBox);
}

TEST_F(SaleStartTest, SaleStartShowsAnEmptyReceiptAndUnlocksTheKeys) {
    LoggedInWithClients();
    // With this setting the highlighted soft key is marked on its caption, checked below through
    // gHighlightKey and the trailing '+'.
    Setting("285 1");  // keyboard mode shows the highlighted soft key
    gSettings.Departments[1].Caption1 = "Produce";
    Buttons_Lock();
    screen.Show(kGreeting, true);
    screen.SetVisible(Id(Control::Rt_Total), false);
    screen.SetVisible(Id(Control::Title_Total), false);
    for (int row = 1; row <= 7; ++row) screen.SetText(Id(Control::Rt_Description, row), "Old line");
    screen.SetText(Id(Control::Rt_Total), "$12.00");
    screen.SetEnabled(Id(Control::mTotalRegister), true);  // left on by the last sale

    // Buttons_Lock ran just before, so every key enabled after this call was turned on by
    // Sale_Start.
    Sale_Start(CurrentSale());

    EXPECT_EQ(screen.Title(), "Corlant 18.03.14 Kaspen (1234567)  9/December/2026 Head Cashier");
    EXPECT_FALSE(screen.Visible(kGreeting));
    EXPECT_TRUE(screen.Visible(Id(Control::Rt_Total)));
    EXPECT_TRUE(screen.Visible(Id(Control::Title_Total)));
    EXPECT_EQ(screen.Text(Id(Control::Rt_Total)), "");
    for (int row = 1; row <= 7; ++row) EXPECT_EQ(screen.Text(Id(Control::Rt_Description, row)), "") << row;
    EXPECT_TRUE(Enabled(Control::BPayment));
    EXPECT_TRUE(Enabled(Control::Rt_Up));
    EXPECT_TRUE(Enabled(Control::RT_Down));
    EXPECT_EQ(gReg.gHighlightKey, 1);
    const std::string& first = screen.Caption(Id(Control::mDept, 1));
    ASSERT_FALSE(first.empty());
    // The first department key is the highlighted one (gHighlightKey 1), and its caption ends with
    // '+'.
    EXPECT_EQ(first.back(), '+');
    // Total was left enabled on purpose; the empty sale must turn it off.
    EXPECT_FALSE(Enabled(Control::mTotalRegister));  // no line to total yet
    EXPECT_EQ(services.Count("Customer_Greeting"), 1);
    // The message line's timer runs on its sale-start interval.
    EXPECT_TRUE(timers.Running(TimerId::CIA));
    EXPECT_EQ(timers.Interval(TimerId::CIA), 15000);
}

TEST_F(SaleStartTest, TaxDefaultsComeFromSettings305315And325) {
    // Settings 305, 315 and 325 give tax rates 1 to 3 (5, 14.975 and 0); slot 0 of the rate array
    // is not checked.
    Setting("305 5");
    Setting("315 14.975");
    Setting("325 0");
    // Three routines share the tax defaults. Only Sale_Start and SaleCounters_Reset also clear the
    // counters; Tax_SetDefaults leaves DirtySale's kMaxSaleLines items and three tenders in place.
    struct Case {
        const char* name;
        void (*run)();
        bool resetsCounters;
    } cases[] = {
        {"Sale_Start", [] { Sale_Start(CurrentSale()); }, true},
        {"SaleCounters_Reset", [] { SaleCounters_Reset(CurrentSale()); }, true},
        {"Tax_SetDefaults", [] { Tax_SetDefaults(TestSale()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoClients();
        DirtySale();
        c.run();
        const SaleState& s = TestSale();
        EXPECT_EQ(s.taxStatus, 0);
        EXPECT_DOUBLE_EQ(s.taxRate[1], 5);
        EXPECT_DOUBLE_EQ(s.taxRate[2], 14.975);
        EXPECT_DOUBLE_EQ(s.taxRate[3], 0);
        EXPECT_FALSE(s.taxExempt[1] || s.taxExempt[2] || s.taxExempt[3]);
        if (c.resetsCounters) {
            EXPECT_EQ(s.itemCount, 0);
            EXPECT_EQ(Reg().receipt.topLine, 1);
            EXPECT_EQ(s.paymentCount, 0);
            EXPECT_TRUE(s.paid.IsZero());
            EXPECT_TRUE(s.change.IsZero());
            EXPECT_TRUE(s.saleDiscount.IsZero());
            EXPECT_FALSE(s.tenderLinesAdded);
            EXPECT_FALSE(gData.gManualPrice);
            EXPECT_EQ(gReg.gCardRequest.gCardAddress + gReg.gCardRequest.gCardZip, "");
        } else {
            EXPECT_EQ(s.itemCount, kMaxSaleLines);
            EXPECT_EQ(s.paymentCount, 3);
        }
    }
}

// SaleCounters_Reset clears counters only: line texts, line price units, the return flag, the
// register mode and the scale counter keep their DirtySale values.
TEST_F(SaleStartTest, VariableStartSaleLeavesTheLinesAndTheModifiersAlone) {
    // The Void-last key empties the sale through it: the line texts and the
    // sale's modes are not its business.
    DirtySale();
    TestSale().mode = RegisterMode::Purchase;
    SaleCounters_Reset(CurrentSale());
    EXPECT_EQ(TestSale().lines[1].key, "K1");
    EXPECT_EQ(TestSale().lines[400].priceUnits, 12);
    EXPECT_TRUE(TestSale().returnMode);
    EXPECT_EQ(TestSale().mode, RegisterMode::Purchase);
    EXPECT_EQ(TestSale().scaleRequestCount, 7);
}

// The default client is looked up by id in the loaded client file: "1" is record 1, "1003" is
// record 4, while "77" and an empty id match nothing and record 0 is kept.
TEST_F(SaleStartTest, DefaultClientIsLookedUpAfterEveryClientFieldIsCleared) {
    DemoCashiers();
    DemoClients();
    struct Case {
        const char* defaultClient;  // setting 255
        std::int32_t record;        // 0: not found
        const char* saleClientId;
        const char* name;  // the sale's client fields, from the default client's record
        const char* phone;
    } cases[] = {
        {"1", 1, "1", "Cash Customer", ""},
        {"1003", 4, "1003", "Luc Tremblay", "555-0103"},
        {"77", 0, "", "", ""},
        {"", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("default client \"") + c.defaultClient + "\"");
        services.calls.clear();
        gSettings.gDefaultClient = c.defaultClient;
        // The client of the last sale, entered at the register.
        gData.gClientRecNo = 3;
        gData.gNewClientRecNo = 6;
        SaleState& s = TestSale();
        s.clientCode = "N6";
        s.saleClientId = "1002";
        s.clientName = "Sarah Johnson";
        s.clientAddress = "45 Oak Avenue";
        s.clientPhone = "555-0102";
        s.clientExtra = "VIP";
        s.clientDiscount = 10;
        s.clientPriceLevel = 4;

        Sale_Start(CurrentSale());

        EXPECT_EQ(gData.gClientRecNo, c.record);
        EXPECT_EQ(gData.gNewClientRecNo, 0);
        EXPECT_EQ(s.saleClientId, c.saleClientId);
        // Nothing of the last sale's client is left: what the default client's
        // record holds, or nothing.
        EXPECT_EQ(s.clientCode, c.saleClientId);
        EXPECT_EQ(s.clientNumber, c.saleClientId);
        EXPECT_EQ(s.clientName, c.name);
        EXPECT_EQ(s.clientPhone, c.phone);
        // The address columns of a client line hold spaces, so the address is compared after
        // trimming.
        EXPECT_EQ(Trim(s.clientAddress), "");
        EXPECT_EQ(s.clientExtra, "");
        EXPECT_EQ(s.clientDiscount, 0);
        EXPECT_EQ(s.clientPriceLevel, 1);
        if (c.record != 0) {
            EXPECT_EQ(gData.gClientRec, gData.clients.Read(c.record));
            EXPECT_NE(MessageLine(), "Not Found");
        } else {
            // A failed lookup reports Not Found and puts the message timer on its 5000 ms
            // interval.
            EXPECT_EQ(MessageLine(), "Not Found");
            EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
        }
    }
}

// After a sale start, Training, PriceChecker and StockCount stay as they were; any other mode goes
// back to gSettings.gHomeMode, whatever that home mode is.
TEST_F(SaleStartTest, OnlyTrainingPriceCheckerAndStockCountSurviveASaleStart) {
    LoggedInWithClients();
    struct Case {
        RegisterMode home, before, after;
    } cases[] = {
        {RegisterMode::Sales, RegisterMode::Training, RegisterMode::Training},
        {RegisterMode::Sales, RegisterMode::PriceChecker, RegisterMode::PriceChecker},
        {RegisterMode::Sales, RegisterMode::StockCount, RegisterMode::StockCount},
        {RegisterMode::Sales, RegisterMode::Sales, RegisterMode::Sales},
        {RegisterMode::Sales, RegisterMode::OrderEntry, RegisterMode::Sales},
        {RegisterMode::Sales, RegisterMode::Purchase, RegisterMode::Sales},
        {RegisterMode::Sales, RegisterMode::ReceivePO, RegisterMode::Sales},
        {RegisterMode::Sales, RegisterMode::ChangePrice, RegisterMode::Sales},
        {RegisterMode::OrderEntry, RegisterMode::Sales, RegisterMode::OrderEntry},
        {RegisterMode::PriceChecker, RegisterMode::Sales, RegisterMode::PriceChecker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("home " + RegisterMode_Name(c.home) + ", mode " + RegisterMode_Name(c.before));
        gSettings.gHomeMode = c.home;
        TestSale().mode = c.before;
        // The stock-count flag is kept consistent with the mode, so StockCount is tested as a real
        // stock count.
        TestSale().stockCount = c.before == RegisterMode::StockCount;
        Sale_Start(CurrentSale());
        EXPECT_EQ(TestSale().mode, c.after);
    }
}

// A pending send runs as a session with mode 0 during the next sale start; the program restarts
// only when the session reports new product or client files. The pending flag is cleared in every
// case.
TEST_F(SaleStartTest, ScheduledSendThatFellDueDuringTheSaleRunsAtTheNextSaleStart) {
    LoggedInWithClients();
    struct Case {
        bool pending, productsArrive;
        std::vector<std::string> calls;  // of the session and the restart
    } cases[] = {
        {false, false, {}},
        {true, false, {"Communicate(0)"}},
        {true, true, {"Communicate(0)", "RestartProgram"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pending ? "pending" : "nothing pending") + (c.productsArrive ? ", products" : ""));
        services.calls.clear();
        services.commUpdatesProducts = c.productsArrive;
        TestSale().sendPending = c.pending;
        Sale_Start(CurrentSale());
        std::vector<std::string> seen;
        for (const std::string& call : services.calls)
            if (call.rfind("Communicate", 0) == 0 || call == "RestartProgram") seen.push_back(call);
        EXPECT_EQ(seen, c.calls);
        EXPECT_FALSE(TestSale().sendPending);
    }
}

// A display that does not answer the greeting only puts an error on the message line with the 5000
// ms timer; the prompt stays closed and Payment stays usable.
TEST_F(SaleStartTest, SilentCustomerDisplayIsReportedButTheSaleStarts) {
    LoggedInWithClients();
    struct Case {
        bool fails;
        bool reported;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fails ? "display fails" : "display answers");
        screen.SetText(kMessageLine, "");
        services.greetingFails = c.fails;
        Sale_Start(CurrentSale());
        EXPECT_EQ(MessageLine() == "Error: Customer Display is Disconnected", c.reported);
        if (c.reported) {
            EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
        }
        EXPECT_EQ(gReg.gPromptState, PromptState::None);
        EXPECT_TRUE(Enabled(Control::BPayment));
    }
}

// ---- key locks ----------------------------------------------------------------------------

TEST_F(SaleStartTest, ButtonsLockByLevel) {
    // Buttons_Lock picks its level from gEnteredAmount: zero gives the login level, exactly 1 the
    // full lock, and any other value, including the case labelled 1.0001, a paid-out of 50 and -1,
    // the ordinary level.
    enum Level { kLogin, kFull, kOrdinary };
    struct Case {
        const char* name;
        Money entered;
        Level level;
    } cases[] = {
        {"0", Money(), kLogin},
        {"1", Money::FromUnits(1), kFull},
        {"1.0001", Money::FromRaw(10001), kOrdinary},
        {"50 paid out", Money::FromUnits(50), kOrdinary},
        {"-1", Money::FromUnits(-1), kOrdinary},
    };
    for (const Case& c : cases) {
        // Each level is checked from both starting states, so every key's state is shown to be set
        // by Buttons_Lock rather than left as it was.
        for (bool from : {true, false}) {
            SCOPED_TRACE(std::string("level ") + c.name + (from ? ", keys enabled before" : ", keys disabled before"));
            SetAllKeys(from);
            gReg.gEnteredAmount = c.entered;
            Buttons_Lock();
            for (int k = 1; k <= 24; ++k) EXPECT_FALSE(Enabled(Control::mDept, k)) << Id(Control::mDept, k);
            for (int k = 1; k <= 8; ++k)
                EXPECT_EQ(Enabled(Control::BOp, k), c.level == kLogin && k == 3) << Id(Control::BOp, k);
            for (int k = 1; k <= 6; ++k) EXPECT_FALSE(Enabled(Control::BSys, k)) << Id(Control::BSys, k);
            for (int k = 1; k <= 8; ++k) EXPECT_FALSE(Enabled(Control::BDep, k)) << Id(Control::BDep, k);
            for (int k = 1; k <= 12; ++k)
                EXPECT_EQ(Enabled(Control::mNumeric, k), c.level != kFull) << Id(Control::mNumeric, k);
            for (int k = 1; k <= 4; ++k) {
                const bool blockOrQuantity = k == 1 || k == 3;
                // The ordinary level enables all four BReg keys, the login level only 2 and 4, and
                // the full lock none.
                EXPECT_EQ(Enabled(Control::BReg, k), c.level == kOrdinary || (c.level == kLogin && !blockOrQuantity))
                    << Id(Control::BReg, k);
            }
            EXPECT_FALSE(Enabled(Control::mTotalRegister));
            EXPECT_FALSE(Enabled(Control::BPayment));
            // Locking reads the entered amount but does not change it.
            EXPECT_EQ(gReg.gEnteredAmount, c.entered);
        }
    }
}

// A key is enabled when its caption has a character other than a space: "   " and "" disable it,
// while " x " and captions with CRLF enable it.
TEST_F(SaleStartTest, ButtonsUnlockEnablesTheKeysThatHaveACaption) {
    struct Key {
        Control name;
        int index;
        const char* caption;
        bool enabled;
    } keys[] = {
        {Control::mDept, 1, "Apples\r\n", true},
        {Control::mDept, 2, "   ", false},
        {Control::mDept, 3, "", false},
        {Control::mDept, 4, " x ", true},
        {Control::mDept, 24, "Void\r\nItem", true},
        {Control::BOp, 1, "VoidLast Item", true},
        {Control::BOp, 3, "  ", false},
        {Control::BOp, 8, "", false},
        {Control::BSys, 1, "System", true},
        {Control::BSys, 3, "", false},
        {Control::BDep, 1, "Produce", true},
        {Control::BDep, 5, "", false},
        {Control::BReg, 1, "Block", true},
        {Control::BReg, 2, "", false},
        {Control::BReg, 4, "Enter", true},
    };
    for (bool from : {false, true}) {
        SCOPED_TRACE(from ? "keys enabled before" : "keys disabled before");
        SetAllKeys(from);
        for (const Key& k : keys) screen.SetCaption(Id(k.name, k.index), k.caption);
        // Scroll keys start hidden; Buttons_Unlock must both show and enable them.
        for (Control scroll : {Control::Rt_Up, Control::RT_Down}) screen.Show(Id(scroll), false);

        Buttons_Unlock();

        for (const Key& k : keys) EXPECT_EQ(Enabled(k.name, k.index), k.enabled) << k.name << " " << k.index;
        // Keys left without a caption are disabled too.
        EXPECT_FALSE(Enabled(Control::mDept, 5));
        EXPECT_FALSE(Enabled(Control::BOp, 5));
        for (int n = 1; n <= 12; ++n) EXPECT_TRUE(Enabled(Control::mNumeric, n)) << n;
        for (Control scroll : {Control::Rt_Up, Control::RT_Down}) {
            EXPECT_TRUE(Enabled(scroll)) << scroll;
            EXPECT_TRUE(screen.Visible(Id(scroll))) << scroll;
        }
        EXPECT_TRUE(Enabled(Control::BPayment));
        // The Total key is not this routine's.
        EXPECT_EQ(Enabled(Control::mTotalRegister), from);
    }
}

// ---- receipt columns and entry box -------------------------------------------------------

TEST_F(SaleStartTest, ReceiptClearColumnsEmptiesEveryCellAndTheTotal) {
    // Six receipt columns of seven rows each, all filled with "x" before the clear.
    const Control cells[] = {Control::Rt_Number,   Control::Rt_Description, Control::Rt_Tax,
                             Control::Rt_Quantity, Control::Rt_Price,       Control::Rt_Extension};
    for (int row = 1; row <= 7; ++row)
        for (Control cell : cells) screen.SetText(Id(cell, row), "x");
    screen.SetText(Id(Control::Rt_Total), "$5.00");
    screen.SetCaption(Id(Control::Title_Total), "Total");

    Receipt_ClearColumns();

    for (int row = 1; row <= 7; ++row)
        for (Control cell : cells) EXPECT_EQ(screen.Text(Id(cell, row)), "") << cell << " " << row;
    EXPECT_EQ(screen.Text(Id(Control::Rt_Total)), "");
    // Only the texts are cleared; the total's title caption is kept.
    EXPECT_EQ(screen.Caption(Id(Control::Title_Total)), "Total");
}

TEST_F(SaleStartTest, EntryBoxAtLoadIsEmptyMaskedAndHolds300Characters) {
    screen.SetText(kEntryBox, "left over");
    // Clears leftover text, masks the box with '*' and limits it to 300 characters, the state the
    // login prompt expects.
    DEA_Initialize();
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    EXPECT_EQ(screen.State(kEntryBox).maxLength, 300);
}

}  // namespace
}  // namespace tarvo
