/*
 * Tests of the register's key handlers, driven the way the window drives them. Each test sets
 * program-wide state (gSettings, gReg, gData, TestSale()), often types into the entry box first,
 * and then calls a handler with CurrentSale(): BDep_Click, BSys_Click, mDept_Click, BOp_Click,
 * BReg_Click, PaymentPage_Open, or Button_Click for a control id. Results are read from the screen
 * model, the message line, the entry box, the journal records and keys.calls, the list of calls
 * that reached the key handlers. KeysTest starts every test logged in. EnterTest starts at the
 * login question with four cashiers, and sends its input through BReg key 4.
 */
#include "register/register_keys.h"
#include "print/printer_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/indexes.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "data/transaction_files.h"
#include "inventory/inventory_service.h"
#include "key_fixture.h"
#include "office/journal_reader.h"
#include "office/office_service.h"
#include "office/time_clock.h"
#include "register/prompt_line.h"
#include "register_mode_print.h"
#include "screen/entry_box.h"
#include "screen/messages.h"
#include "screen/screen_build.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Builds a ControlId from a control name and an index. The index defaults to 0, so controls
// without an index read Id(Control::X).
constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }
// The payment key. The void test checks that it is disabled once the sale has no lines.
const ControlId kPaymentKey{Control::BPayment, 0};

using Calls = std::vector<std::string>;

// Runs of 8 and 9 spaces. They are the blank fields of the journal records that the clock,
// opening, paid-out and declaration tests compare column for column.
const std::string k8(8, ' ');
const std::string k9(9, ' ');

// KeysTest runs KeyTest's own SetUp and then LoggedIn, so every handler runs as it would during a
// sale. A test changes the login state only when it needs to.
class KeysTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        LoggedIn();
    }
    // Only the calls of this kind, in order.
    Calls CallsOf(std::string_view prefix) const {
        Calls v;
        for (const auto& c : keys.calls)
            if (c.rfind(prefix, 0) == 0) v.push_back(c);
        return v;
    }
    // Puts "1" in SoftKeyFlags[group][key]. Group numbers follow the menu page keys as the
    // flagged-key cases pair them: group 1 is the System page, 2 is Mode, 3 is Extras, 4 is Print,
    // 5 is Special and 6 is Sales. A flagged key on these pages asks for a manager's code before
    // it runs, except on Extras.
    void SetFlag(int group, int key) {
        gConstants.tables.SoftKeyFlags[static_cast<std::size_t>(group)][static_cast<std::size_t>(key)] = "1";
    }
    // A manager whose code is 9999.
    static void Manager() {
        // The count is set to the table's size less one, so the table's first slot is left out of
        // the count. Code "9999" is what the tests type to be accepted.
        gData.ManagerTable.push_back(ManagerRow{"00000042", "9999", "Boss", "111111"});
        gData.gManagerCount = static_cast<std::int32_t>(gData.ManagerTable.size() - 1);
    }
};

// ---- department pages ----------------------------------------------------------------------

TEST_F(KeysTest, DepartmentPageFillsTheSoftKeysFromItsDepartments) {
    // BDep 3 needs a caption. A page key without one keeps the current page, as the next test
    // shows.
    screen.SetCaption(Id(Control::BDep, 3), "Produce");
    // gPageColour[2] is read as the colour of the third page, so each soft key of page 3 is
    // expected to show backColour 4242.
    gSettings.gPageColour[2] = "4242";
    // Keys of page 3 are departments 49..72; font size by the longer caption line.
    struct Case {
        int key;
        const char* line1;
        const char* line2;
        double size;
    };
    // The font sizes follow the longer caption line. Lines of 6 or 7 characters give 13,
    // "Cherries" (8) gives 12, "Tangerine" (9) gives 11 and "Grapefruit" (10) gives 10. Two empty
    // lines give 13.
    const Case cases[] = {
        {1, "Apples", "", 13},     {2, "Bananas", "Ripe", 13},    {3, "Cherries", "", 12},
        {4, "x", "Tangerine", 11}, {5, "Grapefruit", "Pink", 10}, {6, "", "", 13},
    };
    for (const Case& c : cases) {
        // On page 3, key k sells department 48 + k. Key 1 is department 49 and key 5 is department
        // 53, the one given product G53 below.
        gSettings.Departments[static_cast<std::size_t>(48 + c.key)].Caption1 = c.line1;
        gSettings.Departments[static_cast<std::size_t>(48 + c.key)].Caption2 = c.line2;
    }
    Products({"G53"});
    DepartmentSells(53, "G53");  // key 5
    // The typed text is there to show that the page key empties the entry box and puts the focus
    // back on it.
    Type("typed");
    BDep_Click(CurrentSale(), 3);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(screen.Caption(SoftKeyId(c.key)), std::string(c.line1) + "\r\n" + c.line2);
        EXPECT_EQ(screen.State(SoftKeyId(c.key)).font.size, c.size);
        EXPECT_EQ(screen.State(SoftKeyId(c.key)).backColour, 4242u);
        EXPECT_TRUE(screen.Enabled(SoftKeyId(c.key)));
    }
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(screen.Focus(), kEntryBox);

    // Key 5 of page 3 is department 53, so its product G53 becomes the sale's only line.
    mDept_Click(CurrentSale(), 5);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"G53"}));  // department 53's product sold
}

TEST_F(KeysTest, DepartmentPageWithoutCaptionKeepsThePage) {
    // The Deli page is opened first. Key 1's caption and font are then changed by hand, so any
    // rewrite by the captionless page key would show.
    screen.SetCaption(Id(Control::BDep, 2), "Deli");
    BDep_Click(CurrentSale(), 2);
    screen.SetCaption(SoftKeyId(1), "Deli 1");
    screen.SetFontSize(SoftKeyId(1), 13);
    Type("5");
    // BDep 4 was given no caption, so the page stays Department2. Key 1 keeps "Deli 1", but the
    // typed "5" is still emptied.
    BDep_Click(CurrentSale(), 4);  // no caption
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department2);
    EXPECT_EQ(screen.Caption(SoftKeyId(1)), "Deli 1");
    EXPECT_EQ(Entry(), "");
    // The soft keys' font is reset all the same.
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(screen.State(SoftKeyId(k)).font.size, 11) << k;
}

TEST_F(KeysTest, PageKeysBringTheReceiptBackOverAPanel) {
    screen.SetCaption(Id(Control::BDep, 1), "Grocery");
    // The unary + turns each captureless lambda into a plain function pointer. Both pairs then
    // have the same type and can share one initializer list.
    for (auto [press, what] : {std::pair{+[] { BDep_Click(CurrentSale(), 1); }, "department page"},
                               std::pair{+[] { BSys_Click(CurrentSale(), 2); }, "Mode page"}}) {
        SCOPED_TRACE(what);
        // Each pass starts from the Totals panel with Rt_Total hidden. The switch back to the
        // grid, and Rt_Total shown again, can only come from the key pressed.
        gReg.gReceiptAreaContent = ReceiptAreaContent::Totals;
        screen.SetVisible(Id(Control::Rt_Total), false);
        press();
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
        EXPECT_TRUE(screen.Visible(Id(Control::Rt_Total)));
    }
}

// ---- menu pages ----------------------------------------------------------------------------------

TEST_F(KeysTest, MenuPagesShowTheirCaptionsInTheLanguage) {
    // BSys key i opens pages[i - 1]. SoftKeyGroupOfPage maps each of these pages back to i, the
    // group its captions and flags are read from.
    const KeyPage pages[] = {KeyPage::System, KeyPage::Mode,    KeyPage::Extras,
                             KeyPage::Print,  KeyPage::Special, KeyPage::Sales};
    // Extras is switched on and cards are enabled so that keys 3 and 5 open their pages instead of
    // being refused.
    gSettings.gExtrasPageOn = true;
    gSettings.gCardEnabled = true;
    gSettings.gMenuKeyColour = "777";
    for (std::int16_t language : {1, 2}) {
        gSettings.gLanguage = language;
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(testing::Message() << "language " << language << " page key " << i);
            BSys_Click(CurrentSale(), i);
            EXPECT_EQ(gReg.gKeyPage, pages[i - 1]);
            EXPECT_EQ(SoftKeyGroupOfPage(pages[i - 1]), i);
            for (int k = 1; k <= 24; ++k) {
                if (i == 5 && k == 21) continue;  // suspend / recall, below
                if (i == 3 && k == 22) continue;  // the stock check's switch, below
                // The expected caption comes from the same text table, indexed by group i, key k
                // and language, so the test holds for both languages without listing every text.
                const std::string& caption = SoftKeyCaption(gConstants.tables, i, k, language);
                EXPECT_EQ(screen.Caption(SoftKeyId(k)), caption) << k;
                // A key is expected to be enabled exactly when its caption has a non-blank
                // character. Blank entries of the table leave their keys disabled.
                EXPECT_EQ(screen.Enabled(SoftKeyId(k)), caption.find_first_not_of(' ') != std::string::npos) << k;
                EXPECT_EQ(screen.State(SoftKeyId(k)).backColour, 777u);
                // The Extras page (key 3) sets its soft keys to size 10. Every other menu page
                // uses 11.
                EXPECT_EQ(screen.State(SoftKeyId(k)).font.size, i == 3 ? 10 : 11) << k;
            }
        }
    }
    // The Extras page's key 22 says what a touch would do to the stock check.
    gSettings.gOnlineStockCheck = false;
    // With the stock check off, key 22 offers to activate it, in English for language 1 and in
    // French for language 2.
    for (auto [language, caption] :
         {std::pair{1, "Stock Check\r\nActivate"}, std::pair{2, "V\xE9rif. Stock\r\nActiver"}}) {
        gSettings.gLanguage = static_cast<std::int16_t>(language);
        BSys_Click(CurrentSale(), 3);
        EXPECT_EQ(screen.Caption(SoftKeyId(22)), caption);
        EXPECT_TRUE(screen.Enabled(SoftKeyId(22)));
    }
    // A few texts as the cashier reads them.
    gSettings.gLanguage = 1;
    // Page 1 is opened once per language, because the captions are written when the page opens,
    // not when the language changes.
    BSys_Click(CurrentSale(), 1);
    EXPECT_EQ(screen.Caption(SoftKeyId(1)), "Change\r\nTerminal");
    gSettings.gLanguage = 2;
    BSys_Click(CurrentSale(), 1);
    EXPECT_EQ(screen.Caption(SoftKeyId(1)), "Changer\r\nTerminal");
}

TEST_F(KeysTest, BlankMenuCaptionsLeaveTheirKeysDisabled) {
    // Group 4 (the Print page), key 3, language 1 is set to three spaces. It counts as blank, so
    // the key stays disabled.
    gConstants.tables.SoftKeyCaptions[4][3][1] = "   ";
    BSys_Click(CurrentSale(), 4);
    EXPECT_FALSE(screen.Enabled(SoftKeyId(3)));
}

TEST_F(KeysTest, SpecialPageCardAndSuspendKeys) {
    struct Case {
        const char* card;
        RegisterMode mode;
        bool suspended;
        std::int16_t language;
        const char* key2;
        const char* key21;
    };
    const Case cases[] = {
        {"1", RegisterMode::Sales, false, 1, "Close\r\nBatch", "Suspend"},
        {"1", RegisterMode::Training, true, 1, "Close\r\nBatch", "Recall"},
        {"0", RegisterMode::Sales, false, 2, "", "Suspendre"},
        {"0", RegisterMode::Sales, true, 2, "", "Rappel"},
        {"1", RegisterMode::OrderEntry, false, 1, "Close\r\nBatch", ""},
        {"1", RegisterMode::PriceChecker, true, 1, "Close\r\nBatch", ""},
        {"1", RegisterMode::Sales, false, 3, "Close\r\nBatch", "Suspendre"},  // any language but English
    };
    for (const Case& c : cases) {
        // Key 21 is expected to read Suspend in an open sale and Recall when a sale is suspended.
        // It is empty in the OrderEntry and PriceChecker modes. Language 3 gets the same texts as
        // language 2.
        SCOPED_TRACE(testing::Message() << c.card << " mode " << RegisterMode_Name(c.mode) << " suspended "
                                        << c.suspended << " language " << c.language);
        gSettings.gCardEnabled = c.card;
        TestSale().mode = c.mode;
        TestSale().suspended = c.suspended;
        gSettings.gLanguage = c.language;
        BSys_Click(CurrentSale(), 5);
        if (c.language == 2) {
            EXPECT_EQ(screen.Caption(SoftKeyId(2)), c.card ? "Fermeture\r\nBatch" : "");
        } else {
            EXPECT_EQ(screen.Caption(SoftKeyId(2)), c.key2);
        }
        // Keys 2 and 21 are enabled exactly when their captions are not empty, the same rule as on
        // the other menu pages.
        EXPECT_EQ(screen.Enabled(SoftKeyId(2)), !screen.Caption(SoftKeyId(2)).empty());
        EXPECT_EQ(screen.Caption(SoftKeyId(21)), c.key21);
        EXPECT_EQ(screen.Enabled(SoftKeyId(21)), *c.key21 != 0);
    }
}

TEST_F(KeysTest, SystemPageNeedsItsPasswordTypedFirst) {
    gSettings.gSystemPageCode = "4321";
    gReg.gKeyPage = KeyPage::Department3;

    // With nothing typed, the System key only asks for the password. The page opened before
    // (Department3) stays.
    BSys_Click(CurrentSale(), 1);  // nothing typed
    EXPECT_EQ(MessageLine(), "System Password Required");
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department3);

    // A wrong password keeps the page but still empties the entry, so the typed code does not stay
    // on the screen.
    Type("1111");
    BSys_Click(CurrentSale(), 1);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department3);
    EXPECT_EQ(Entry(), "");

    // The right code opens the System page and is then cleared from the entry box.
    Type("4321");
    BSys_Click(CurrentSale(), 1);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::System);
    EXPECT_EQ(Entry(), "");

    // Without a password the page opens and what was typed stays.
    gSettings.gSystemPageCode.clear();
    Type("12");
    BSys_Click(CurrentSale(), 1);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::System);
    EXPECT_EQ(Entry(), "12");
    EXPECT_EQ(screen.Focus(), kEntryBox);
}

TEST_F(KeysTest, ExtrasPageNeedsItsSettingAndMaybeAManager) {
    gReg.gKeyPage = KeyPage::Department2;
    // With the Extras page off, the key changes nothing at all. The page, the soft keys' font size
    // 13 and the keys' captions are all untouched, and Caption_Reset is never called.
    gSettings.gExtrasPageOn = false;
    screen.SetFontSize(SoftKeyId(1), 13);
    BSys_Click(CurrentSale(), 3);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department2);
    EXPECT_EQ(screen.State(SoftKeyId(1)).font.size, 13);  // the soft keys as they were
    EXPECT_FALSE(keys.Called("Caption_Reset"));

    gSettings.gExtrasPageOn = true;
    gSettings.gExtrasNeedsManager = true;
    Manager();
    // "999" is no manager's code, since the only manager row has "9999". The page stays and the
    // typed code is emptied.
    Type("999");  // not a manager's code
    BSys_Click(CurrentSale(), 3);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department2);
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(MessageLine(), "Manager Authorization Required");

    // The manager's code from Manager() opens the page. The stock check's key 22 is captioned at
    // once.
    Type("9999");
    BSys_Click(CurrentSale(), 3);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Extras);
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(screen.Caption(SoftKeyId(22)), "Stock Check\r\nActivate");  // the stock check's switch
}

TEST_F(KeysTest, StockCountKeepsPrintSpecialAndSalesPagesClosed) {
    TestSale().stockCount = true;
    gReg.gKeyPage = KeyPage::Department1;
    // While counting stock, keys 4, 5 and 6 (the Print, Special and Sales pages) are refused. The
    // Mode page (key 2) still opens.
    for (int i : {4, 5, 6}) {
        BSys_Click(CurrentSale(), i);
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1) << i;
    }
    BSys_Click(CurrentSale(), 2);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Mode);
}

TEST_F(KeysTest, SalesPageClearsTheMessageLineWhenChangeIsDue) {
    for (bool changeDue : {false, true}) {
        MessageLine_Show("Change 5.00", 0);
        // Money() is a zero amount, meaning no change due. The Sales key empties the message line
        // only when change of 5.00 is due, so a change text no longer matches an earlier sale.
        TestSale().change = changeDue ? Money::FromUnits(5) : Money();
        BSys_Click(CurrentSale(), 6);
        EXPECT_EQ(MessageLine(), changeDue ? "" : "Change 5.00");
    }
}

// ---- soft keys ------------------------------------------------------------------------------------

TEST_F(KeysTest, SoftKeysReachTheHandlerOfTheirPage) {
    // A department page's key sells department key + 24 x (page - 1).
    Products({"D1", "D192", "D53"});
    // By the rule above, page 1 key 1 sells department 1. Page 3 key 5 sells 24 x 2 + 5 = 53, and
    // page 8 key 24 sells 24 x 7 + 24 = 192.
    DepartmentSells(1, "D1");
    DepartmentSells(53, "D53");
    DepartmentSells(192, "D192");
    struct Department {
        int page, key;
        std::string product;
    };
    for (const Department& d : {Department{1, 1, "D1"}, Department{3, 5, "D53"}, Department{8, 24, "D192"}}) {
        keys.calls.clear();
        gReg.gKeyPage = DepartmentPage(d.page);
        Type("7");
        mDept_Click(CurrentSale(), d.key);
        // Sale lines are numbered from 1, and itemCount is the number of the newest line. So
        // lines[itemCount] is the line the key just added.
        ASSERT_GE(TestSale().itemCount, 1) << d.page;
        EXPECT_EQ(TestSale().lines[TestSale().itemCount].key, d.product) << d.page;
        // Selling a department product records only the kit check for that product. Nothing else
        // reaches the key handlers.
        EXPECT_EQ(keys.calls, Calls{"Kit_Processing(" + d.product + ")"}) << d.page;
        EXPECT_EQ(Entry(), "") << d.page;
    }
    // The pages of the other subsystems.
    struct Case {
        KeyPage page;
        int key;
        const char* call;
    };
    // Only the Extras page's keys reach a recorded handler, Online_Process with the key number.
    // The other pages answer through the register or the sale.
    const Case cases[] = {
        {KeyPage::Extras, 4, "Online_Process(4)"},
    };
    for (const Case& c : cases) {
        keys.calls.clear();
        gReg.gKeyPage = c.page;
        Type("7");
        mDept_Click(CurrentSale(), c.key);
        EXPECT_EQ(keys.calls, Calls{c.call}) << c.page;
        EXPECT_EQ(Entry(), "") << c.page;
    }
    TestSale() = SaleState{};  // the departments' lines gone: no sale in progress
    // The register's own pages answer on the message line: the System
    // page's printer test, the Print page's printout on the screen, the
    // Special page's paid-out question.
    struct PageCase {
        KeyPage page;
        int key;
        const char* message;
    };
    const PageCase pages[] = {
        {KeyPage::System, 7, "Printer is Deactivated Through Setting"},
        {KeyPage::Print, 17, "Printout Will Be Displayed Onscreen"},
        {KeyPage::Special, 23, "Type Amount & Press Enter"},
    };
    for (const PageCase& c : pages) {
        MessageLine_Show("", 0);
        gReg.gKeyPage = c.page;
        Type("7");
        mDept_Click(CurrentSale(), c.key);
        EXPECT_EQ(MessageLine(), c.message) << c.page;
        EXPECT_EQ(Entry(), "") << c.page;
    }
    // The loop left two pieces of state behind. Print key 17 switched on the on-screen printout,
    // and Special key 23 left the paid-out question pending. The question is cleared so that the
    // next key is not taken as its answer.
    EXPECT_TRUE(gPrint.gPrintToScreen);
    EXPECT_EQ(gReg.gPromptState, PromptState::PaidOut);
    gReg.gPromptState = PromptState::None;
    // The Sales page: key 4 steps the tax status.
    gReg.gKeyPage = KeyPage::Sales;
    Type("7");
    mDept_Click(CurrentSale(), 4);
    // Sales key 4 steps the sale's tax status and reports it on the message line.
    EXPECT_EQ(MessageLine(), "Tax Status: NNN");
    EXPECT_EQ(Entry(), "");
    // The payment page: key 6 takes the amount typed as a tender.
    TestSale() = SaleState{};
    // Payment type 6 is given a card type so that payment key 6 stands for a tender.
    gSettings.PaymentTypes[6].CardType = "6";
    AddLine("A", 1, Money::FromCents(1250));
    PaymentPage_Open(CurrentSale());
    Type("7");
    mDept_Click(CurrentSale(), 6);
    // Tr_Amount row 7 holds the tender of 7.00 and row 11 the balance: 12.50 - 7.00 = 5.50.
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 7}), "$7.00");
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 11}), "$5.50");  // the balance due
    EXPECT_EQ(Entry(), "");
    // The Mode page: key 3 starts a purchase order, refused without vendors.
    TestSale() = SaleState{};
    gReg.gKeyPage = KeyPage::Mode;
    Type("7");
    mDept_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "No Vendor Information Available");
    EXPECT_EQ(Entry(), "");
    // No page, or a page no key belongs to: only the entry is emptied.
    for (KeyPage page : {KeyPage::None, static_cast<KeyPage>(9), static_cast<KeyPage>(17)}) {
        keys.calls.clear();
        gReg.gKeyPage = page;
        Type("7");
        mDept_Click(CurrentSale(), 4);
        EXPECT_TRUE(keys.calls.empty()) << page;
        EXPECT_EQ(Entry(), "") << page;
    }
}

TEST_F(KeysTest, FlaggedKeysRunOnlyForAnAcceptedManager) {
    Manager();
    struct Case {
        KeyPage page;
        int group, key;
        const char* call;     // what the key reached, or
        const char* message;  // what the register's or the sale's own key answered
    };
    // Every case expects the register's or the sale's own answer, so the call field is empty in
    // each one and no recorded call is expected.
    const Case cases[] = {
        {KeyPage::System, 1, 7, "", "Printer is Deactivated Through Setting"},
        {KeyPage::Mode, 2, 3, "", "No Vendor Information Available"},
        {KeyPage::Print, 4, 17, "", "Printout Will Be Displayed Onscreen"},
        {KeyPage::Special, 5, 23, "", "Type Amount & Press Enter"},
        {KeyPage::Sales, 6, 4, "", "Tax Status: NNN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.key);
        SetFlag(c.group, c.key);
        gReg.gKeyPage = c.page;
        for (bool accepted : {false, true}) {
            keys.calls.clear();
            // The tax status goes back to 0 on each pass so that Sales key 4 reports the same
            // status whether or not the earlier pass ran it.
            TestSale().taxStatus = 0;
            MessageLine_Show("", 0);
            // "9999" is the manager's code from Manager(). "1234" belongs to nobody and must be
            // refused with the manager message.
            Type(accepted ? "9999" : "1234");
            mDept_Click(CurrentSale(), c.key);
            EXPECT_EQ(keys.calls, accepted && *c.call ? Calls{c.call} : Calls());
            EXPECT_EQ(MessageLine(), accepted ? c.message : "Manager Authorization Required");
            EXPECT_EQ(Entry(), "");
            // Special key 23 leaves the paid-out question pending. It is cleared so that the next
            // press is a soft key and not an answer.
            gReg.gPromptState = PromptState::None;
        }
        // An unflagged key of the page runs at once: no manager's code asked.
        keys.calls.clear();
        MessageLine_Show("", 0);
        Type("1234");
        // None of the flagged keys in the table is key 1, so key 1 of the same page is pressed. It
        // was never flagged and must not ask for a manager.
        mDept_Click(CurrentSale(), c.key == 1 ? 2 : 1);
        EXPECT_NE(MessageLine(), "Manager Authorization Required");
        gReg.gPromptState = PromptState::None;
    }
    // The Extras page has no manager test.
    SetFlag(3, 4);
    gReg.gKeyPage = KeyPage::Extras;
    keys.calls.clear();
    mDept_Click(CurrentSale(), 4);
    EXPECT_EQ(keys.calls, Calls{"Online_Process(4)"});
}

TEST_F(KeysTest, WithoutTheManagerCheckAFlaggedKeyIsRefused) {
    RegisterServices standIns;
    // A default-built RegisterServices replaces the one set up for the test. Without its manager
    // check, a flagged key is refused even though gAuthorized was left true by an earlier code.
    Reg().services = &standIns;
    SetFlag(1, 5);
    gReg.gKeyPage = KeyPage::System;
    gReg.gAuthorized = true;  // from an earlier code
    Type("1234");
    mDept_Click(CurrentSale(), 5);
    EXPECT_FALSE(gReg.gAuthorized);
    EXPECT_EQ(MessageLine(), "Manager Authorization Required");
    // The refusal restarts the timer named CIA with an interval of 2000.
    EXPECT_EQ(timers.Interval(TimerId::CIA), 2000);
}

TEST_F(KeysTest, KeysThatAskSomethingNextKeepTheEntry) {
    struct Case {
        KeyPage page;
        int key;
        const char* entry;  // what the entry box holds after the key
    };
    // The Mode page's keys that ask something next (new client, shortage,
    // overage, change price) empty the entry themselves before they ask.
    const Case cases[] = {
        {KeyPage::Mode, 5, ""},        {KeyPage::Mode, 14, ""},
        {KeyPage::Mode, 15, ""},       {KeyPage::Mode, 17, ""},
        {KeyPage::Mode, 16, ""},       {KeyPage::Special, 22, "12-"},  // the minus key adds the sign to what was typed
        {KeyPage::Special, 21, ""},    {KeyPage::System, 1, "12"},
        {KeyPage::System, 9, "12"},    {KeyPage::System, 10, "12"},
        {KeyPage::System, 11, "12"},   {KeyPage::System, 2, ""},
        {KeyPage::Sales, 5, ""},       {KeyPage::Print, 1, ""},
        {KeyPage::Department3, 5, ""},
    };
    // Keys 9-11 run a session, which logs out a register nobody is logged in
    // to (and so empties the entry): a cashier is logged in here.
    AddCashier("1111", "00000007", "Ann", 1);
    // Logs Ann (cashier 1) in, so session keys 9 to 11 keep "12" instead of logging out and
    // clearing the entry.
    gReg.gCashierIndex = 1;
    for (const Case& c : cases) {
        gReg.gKeyPage = c.page;
        Type("12");
        mDept_Click(CurrentSale(), c.key);
        EXPECT_EQ(Entry(), c.entry) << c.page << " " << c.key;
    }
    // A refused manager code never stays on the screen.
    SetFlag(1, 9);
    gReg.gKeyPage = KeyPage::System;
    Type("1234");  // no manager's code
    mDept_Click(CurrentSale(), 9);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeysTest, AProposedCardAmountStaysAfterAPaymentKey) {
    // Payment key 3 is a card paid on the card terminal, which proposes the
    // balance as the amount.
    gSettings.gCardEnabled = true;
    // With the Terminal backend, payment type 3 (card type "2") goes to Credit_Card_PromptAmount.
    // That call proposes the balance as the amount.
    gSettings.gCardBackend = CardBackend::Terminal;
    gSettings.PaymentTypes[3].CardType = "2";
    AddLine("A", 1, Money::FromCents(1250));
    PaymentPage_Open(CurrentSale());
    keys.calls.clear();
    mDept_Click(CurrentSale(), 3);
    EXPECT_EQ(keys.calls, Calls{"Credit_Card_PromptAmount"});
    // The single line totals 12.50, proposed as "12.5". gCardAmountPending is false again once the
    // amount has been put in the entry box.
    EXPECT_EQ(Entry(), "12.5");  // the balance, as the card dialogue proposes it
    EXPECT_FALSE(gReg.gCardAmountPending);
    // The next key empties the entry as any key does.
    mDept_Click(CurrentSale(), 24);
    EXPECT_EQ(Entry(), "");
}

// ---- payment key ---------------------------------------------------------------------------------

TEST_F(KeysTest, PaymentKeyOpensThePaymentPage) {
    AddLine("A", 1, Money::FromCents(1250));
    // The sale's total and a selected receipt line are set before the page opens. The page must
    // clear the selection and take the balance due from the total.
    TestSale().total = Money::FromCents(1250);
    Reg().receipt.selectedLine = 1;
    gSettings.gCardEnabled = true;
    // The ExchangeFiles backend with cards enabled is one of the cases that shows the manual card
    // key 23.
    gSettings.gCardBackend = CardBackend::ExchangeFiles;
    Type("x");
    PaymentPage_Open(CurrentSale());
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_EQ(Reg().receipt.selectedLine, 0);
    EXPECT_EQ(TestSale().balanceDue, Money::FromCents(1250));
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Totals);  // the totals panel
    // The total worked out again, the balance on the tender rows, the soft
    // keys captioned by the payment types (none set up here).
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$12.50");
    // Row 11 of Tr_Amount shows the balance of 12.50. Row 7, the tender, stays empty because
    // nothing was tendered.
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 11}), "$12.50");
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 7}), "");
    EXPECT_EQ(screen.Caption(SoftKeyId(1)), "");
    EXPECT_FALSE(screen.Enabled(SoftKeyId(1)));
    EXPECT_EQ(screen.Caption(SoftKeyId(23)), "Manual\r\nCreditCard");
    EXPECT_EQ(screen.Caption(SoftKeyId(24)), "Delete\r\nPayment");
    EXPECT_TRUE(screen.Enabled(SoftKeyId(23)));
    EXPECT_TRUE(screen.Enabled(SoftKeyId(24)));
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeysTest, ManualCardKeyOnlyWithCardsOnAndNotTheTerminal) {
    struct Case {
        bool enabled;
        CardBackend backend;
        bool manual;
    };
    for (Case c : {Case{true, CardBackend::ExchangeFiles, true}, Case{true, CardBackend::Gateway, true},
                   Case{true, CardBackend::Terminal, false}, Case{false, CardBackend::ExchangeFiles, false}}) {
        // Key 23 is given the caption "tender" first. The page must overwrite it, either with the
        // manual card key or with the empty caption of an unset payment type.
        screen.SetCaption(SoftKeyId(23), "tender");
        gSettings.gCardEnabled = c.enabled;
        gSettings.gCardBackend = c.backend;
        PaymentPage_Open(CurrentSale());
        // Without the manual key, key 23 is what the payment types give it
        // (nothing here).
        EXPECT_EQ(screen.Caption(SoftKeyId(23)), c.manual ? "Manual\r\nCreditCard" : "") << static_cast<int>(c.backend);
        EXPECT_EQ(screen.Caption(SoftKeyId(24)), "Delete\r\nPayment");
    }
}

TEST_F(KeysTest, ARefundNeedsReturnOrExchangeAndLeavesThePageAsItWas) {
    screen.SetCaption(Id(Control::BDep, 2), "Deli");
    BDep_Click(CurrentSale(), 2);
    const std::string key1 = screen.Caption(SoftKeyId(1));
    // Quantity -1 at 3.00 makes the sale a refund of 3.00. Opening payment is refused unless
    // return mode or an exchange has been started.
    AddLine("A", -1, Money::FromUnits(3));  // a refund of $3.00
    PaymentPage_Open(CurrentSale());
    EXPECT_EQ(MessageLine(), "Return/Exchange Is Not Authorized");
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department2);
    EXPECT_EQ(screen.Caption(SoftKeyId(1)), key1);
    // A soft key pressed next is still a department key: department 25 sells
    // its product, nothing is tendered.
    Products({"D25"});
    DepartmentSells(25, "D25");
    mDept_Click(CurrentSale(), 1);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"A", "D25"}));
    EXPECT_EQ(TestSale().paymentCount, 0);

    // Each pass turns on only one of the two flags, through a pointer to it. Either flag alone
    // lets the refund reach the payment page.
    for (bool* allowed : {&TestSale().returnMode, &TestSale().exchangeStarted}) {
        TestSale().returnMode = TestSale().exchangeStarted = false;
        *allowed = true;
        gReg.gKeyPage = KeyPage::Department2;
        PaymentPage_Open(CurrentSale());
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    }
}

TEST_F(KeysTest, PaymentKeyDoesNothingWhileCounting) {
    TestSale().stockCount = true;
    gReg.gKeyPage = KeyPage::Department1;
    PaymentPage_Open(CurrentSale());
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);
    EXPECT_TRUE(keys.calls.empty());
}

// ---- void last and void ----------------------------------------------------------------------------

TEST_F(KeysTest, VoidLastDropsTheLastLine) {
    // Ten lines, line i priced at i units. Voiding the last leaves 1 + 2 + ... + 9 = 45.00.
    for (int i = 1; i <= 10; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(i));
    Reg().receipt.topLine = 10;
    TestSale().paymentCount = 2;
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(TestSale().itemCount, 9);
    EXPECT_EQ(Reg().receipt.topLine, 3);  // the newest line on the last row
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_TRUE(keys.calls.empty());
    // The total of the nine lines left, shown and offered.
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$45.00");
    EXPECT_FALSE(screen.Enabled(kSaleTotalKey));  // the tenders went with the line
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 11}), "$45.00");
    EXPECT_EQ(screen.Text(Id(Control::Rt_Number, 7)), "9");

    // The first line shown stays when it still exists; it never drops below 1.
    Reg().receipt.topLine = 2;
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(Reg().receipt.topLine, 2);
    TestSale().itemCount = 3;
    Reg().receipt.topLine = 3;
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(Reg().receipt.topLine, 1);
}

TEST_F(KeysTest, VoidingTheOnlyLineStartsTheSaleOver) {
    screen.SetEnabled(kPaymentKey, true);
    AddLine("A", 1, Money::FromUnits(2));
    // A sale discount on a one-line sale. The test checks that voiding that line clears the
    // discount too, so the empty sale totals 0.00.
    TestSale().saleDiscount = Money::FromUnits(1);
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_FALSE(screen.Enabled(kPaymentKey));
    // The sale's discount went with it: an empty sale totals nothing.
    EXPECT_TRUE(TestSale().saleDiscount.IsZero());
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$0.00");
}

TEST_F(KeysTest, VoidLastWithNothingToVoid) {
    struct Case {
        int lines;
        RegisterMode mode;
    };
    // Void last is refused with "Invalid Entry" when there is no line (in Sales mode) and when the
    // sale's lines belong to a ReceivePO or PackOrder order. No line goes and no handler is
    // reached.
    for (Case c : {Case{0, RegisterMode::Sales}, Case{2, RegisterMode::ReceivePO}, Case{2, RegisterMode::PackOrder}}) {
        TestSale() = SaleState{};
        for (int i = 0; i < c.lines; ++i) AddLine("A", 1, Money::FromUnits(1));
        TestSale().mode = c.mode;
        keys.calls.clear();
        BOp_Click(CurrentSale(), 1);
        EXPECT_EQ(MessageLine(), "Invalid Entry") << RegisterMode_Name(c.mode);
        EXPECT_EQ(TestSale().itemCount, c.lines);
        EXPECT_TRUE(keys.calls.empty());
    }
}

TEST_F(KeysTest, VoidLastReentersTheLastLineAsAVoidLine) {
    gSettings.gVoidLastReenters = 1;
    InventoryDocuments inventory;  // the kits as the program has them
    Reg().services.inventory = &inventory;
    // The products carry the letter prefixes a and b. The lines are entered as "555" and "777",
    // and caseLetter "b" makes the void line's key "b777".
    Products({"a555", "b777"});
    AddLine("555", 1, Money::FromUnits(2));
    AddLine("777", 3, Money::FromCents(1250));
    TestSale().caseLetter = "b";
    TestSale().paymentCount = 1;
    // The last line was 3 x 12.50. The void line enters -3 at the same 12.50, so the total falls
    // back to the first line's 2.00. The case letter, the manual price and the tenders are all
    // cleared.
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(TestSale().caseLetter, "");
    EXPECT_FALSE(gData.gManualPrice);
    // The void line: the product again, the quantity negated, at the line's
    // own price; the total is back to the first line's.
    ASSERT_EQ(TestSale().itemCount, 3);
    EXPECT_EQ(TestSale().lines[3].key, "b777");
    EXPECT_EQ(TestSale().lines[3].quantity, -3);
    EXPECT_EQ(TestSale().lines[3].unitPrice, Money::FromCents(1250));
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$2.00");
    EXPECT_TRUE(keys.calls.empty());  // the kit look-up is the inventory's own
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(Entry(), "");
}

// A kit entered again as a void line voids its components with it.
TEST_F(KeysTest, VoidLastReentersAKitWithItsComponents) {
    gSettings.gVoidLastReenters = 1;
    InventoryDocuments inventory;  // the kits as the program has them
    Reg().services.inventory = &inventory;
    // Products 1001 (key a555) and 1002 (key b777).
    ASSERT_TRUE(gData.products.Open(gConstants.paths.gDataPath + ".PRD", 275, true));
    for (const auto& [number, key] : {std::pair{"1001", "a555"}, std::pair{"1002", "b777"}}) {
        std::string rec(273, ' ');
        rec.replace(0, 4, number);
        rec.replace(11, 4, key);
        rec.replace(59, 11, "Description");
        ASSERT_TRUE(gData.products.Write(gData.products.RecordCount() + 1, rec));
    }
    gData.gProductCount = 2;
    // b777 is kit 7 of one a555, its components at no price of their own.
    auto field = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    dir.Write(std::string("Files/") + kTerminal + ".KTM", field("b777", 20) + field("7", 10) + field("2", 6) + "\r\n");
    dir.Write(std::string("Files/") + kTerminal + ".KTD",
              field("000007", 10) + field("a555", 20) + field("1", 10) + field("", 15) + "\r\n");
    Parse_FileKit();
    ASSERT_EQ(gData.gKitCount, 1);
    AddLine("a555", 3, Money());  // the component sold with the kit
    TestSale().lines[1].product = "1001";
    AddLine("777", 3, Money::FromCents(1250));
    TestSale().lines[2].product = "1002";  // a void line must find its product sold
    TestSale().caseLetter = "b";
    BOp_Click(CurrentSale(), 1);
    ASSERT_EQ(TestSale().itemCount, 4);
    EXPECT_EQ(TestSale().lines[3].key, "b777");
    EXPECT_EQ(TestSale().lines[3].quantity, -3);
    EXPECT_EQ(TestSale().lines[4].key, "a555");
    EXPECT_EQ(TestSale().lines[4].quantity, -3);
}

TEST_F(KeysTest, VoidLastDropsInsteadInThePurchaseModes) {
    gSettings.gVoidLastReenters = 1;
    // With gVoidLastReenters on, these three purchase modes still drop the last line instead of
    // entering a void line.
    for (RegisterMode mode : {RegisterMode::PurchaseOrder, RegisterMode::Purchase, RegisterMode::NewPurchaseOrder}) {
        TestSale() = SaleState{};
        TestSale().mode = mode;
        AddLine("A", 1, Money::FromUnits(1));
        AddLine("B", 1, Money::FromUnits(1));
        BOp_Click(CurrentSale(), 1);
        EXPECT_EQ(LineKeys(), (std::vector<std::string>{"A"})) << RegisterMode_Name(mode);
    }
}

TEST_F(KeysTest, VoidLastRefusesALineItCannotEnterAgain) {
    gSettings.gVoidLastReenters = 1;
    Products({"555"});
    // A line with a negative quantity is already a void line and cannot be entered again, so
    // "Invalid Entry" is shown.
    AddLine("555", -1, Money::FromUnits(2));  // already a void line
    TestSale().paymentCount = 1;
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    // Line "404" was never in the product file, so re-entering it gives "Not Found". Neither
    // refusal changes the lines, the tenders, the quantity or void mode.
    AddLine("404", 1, Money::FromUnits(2));  // no longer in the product file
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(TestSale().paymentCount, 1);
    EXPECT_EQ(TestSale().quantity, 1);  // the next product is not affected
    EXPECT_FALSE(TestSale().voidMode);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"555", "404"}));
}

TEST_F(KeysTest, VoidDeletesTheLineTypedOrSelected) {
    for (int i = 1; i <= 5; ++i)
        AddLine(std::string(1, char('A' + i - 1)), 1, Money::FromUnits(i), static_cast<std::int16_t>(10 * i));
    Type("3");
    BOp_Click(CurrentSale(), 2);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"A", "B", "D", "E"}));
    EXPECT_EQ(TestSale().lines[3].unitPrice, Money::FromUnits(4));
    // The position in a fetched order stays with its slot.
    EXPECT_EQ(TestSale().lines[3].sourceIndex, 30);
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$12.00");  // 1 + 2 + 4 + 5

    Type("2.9");  // the whole part
    BOp_Click(CurrentSale(), 2);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"A", "D", "E"}));

    Reg().receipt.selectedLine = 3;
    BOp_Click(CurrentSale(), 2);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"A", "D"}));
}

TEST_F(KeysTest, VoidRefusesAMissingOrUnknownLineNumber) {
    for (int i = 1; i <= 3; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(1));
    BOp_Click(CurrentSale(), 2);
    EXPECT_EQ(MessageLine(), "Invalid Entry, Line No. to Void is Required");
    for (const char* typed : {"0", "4", "-1", "abc"}) {
        MessageLine_Show("", 0);
        Type(typed);
        BOp_Click(CurrentSale(), 2);
        EXPECT_EQ(MessageLine(), "Invalid Entry") << typed;
        EXPECT_EQ(TestSale().itemCount, 3) << typed;
    }
    // A selection that is no line of the sale counts as no line given, so it gets the same message
    // as pressing Void with nothing typed.
    Reg().receipt.selectedLine = 9;  // not a line of this sale
    BOp_Click(CurrentSale(), 2);
    EXPECT_EQ(MessageLine(), "Invalid Entry, Line No. to Void is Required");
}

TEST_F(KeysTest, VoidTogglesVoidModeWhenVoidLastReenters) {
    gSettings.gVoidLastReenters = 1;
    // An empty sale refuses void mode. With a line, each press toggles the mode and its sale mode
    // box text, and nothing is deleted.
    BOp_Click(CurrentSale(), 2);
    EXPECT_FALSE(TestSale().voidMode);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    AddLine("A", 1, Money::FromUnits(1));
    BOp_Click(CurrentSale(), 2);
    EXPECT_TRUE(TestSale().voidMode);
    EXPECT_EQ(MessageLine(), "Void Mode");
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Void Mode");
    BOp_Click(CurrentSale(), 2);
    EXPECT_FALSE(TestSale().voidMode);
    EXPECT_EQ(MessageLine(), "Void Mode Cancelled");
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
    EXPECT_EQ(TestSale().itemCount, 1);
}

TEST_F(KeysTest, VoidDoesNothingInTheFetchedOrderModes) {
    for (RegisterMode mode : {RegisterMode::ReceivePO, RegisterMode::PackOrder}) {
        TestSale().mode = mode;
        AddLine("A", 1, Money::FromUnits(1));
        Type("1");
        BOp_Click(CurrentSale(), 2);
        EXPECT_EQ(TestSale().itemCount, 1);
        EXPECT_EQ(MessageLine(), "");
        // itemCount goes back to 0 so the next mode starts with exactly one line.
        TestSale().itemCount = 0;
    }
}

TEST_F(KeysTest, NoVoidWhileACardPaymentIsInTheSale) {
    gSettings.gVoidLastReenters = 1;
    for (int i = 1; i <= 3; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(1));
    TestSale().cardInSale = true;
    TestSale().paymentCount = 1;
    gReg.gKeyPage = KeyPage::Payment;
    // While a card payment is in the sale, both void last (1) and void (2) are refused. The lines,
    // the tender, void mode and the payment page all stay as they were.
    for (int key : {1, 2}) {
        MessageLine_Show("", 0);
        Type("2");
        BOp_Click(CurrentSale(), key);
        EXPECT_EQ(MessageLine(), "Invalid Entry, Pending Credit Card Transaction") << key;
        EXPECT_EQ(TestSale().itemCount, 3);
        EXPECT_EQ(TestSale().paymentCount, 1);
        EXPECT_FALSE(TestSale().voidMode);
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
        EXPECT_EQ(Entry(), "");
    }
    // In language 2 the refusal uses the translated message, which must differ from the English
    // text.
    gSettings.gLanguage = 2;
    BOp_Click(CurrentSale(), 1);
    EXPECT_EQ(MessageLine(), Msg(Message::InvalidEntryPendingCreditCardTransaction));
    EXPECT_NE(Msg(Message::InvalidEntryPendingCreditCardTransaction), "Invalid Entry, Pending Credit Card Transaction");
}

TEST_F(KeysTest, LineKeysLeaveThePaymentPageFirst) {
    struct Case {
        int key;
        bool leaves;
    };
    screen.SetCaption(Id(Control::BDep, 1), "Grocery");
    // Keys 1, 2 and 8 leave the payment page for the default page, Department1 because BDep 1 has
    // a caption. Keys 3 and 4 keep the payment page.
    for (Case c : {Case{1, true}, Case{2, true}, Case{8, true}, Case{3, false}, Case{4, false}}) {
        gReg.gKeyPage = KeyPage::Payment;
        BOp_Click(CurrentSale(), c.key);
        // Leaving, the register shows the default page (the first here).
        EXPECT_EQ(gReg.gKeyPage, c.leaves ? KeyPage::Department1 : KeyPage::Payment) << c.key;
    }
}

// ---- clock, salesperson, client, product ------------------------------------------------------------

TEST_F(KeysTest, ClockKeyClocksTheCashierInAndOut) {
    AddCashier("111", "00000001", "Ann", 1);
    // The business date is cleared so that the clock-in can be seen setting it from the test
    // clock, 2026-12-09.
    gReg.gBusinessDate.clear();
    Type("111");
    BOp_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "Clockin Successful Ann 10:30");
    EXPECT_EQ(gReg.gBusinessDate, "20261209");
    // The clock-in: an "I" record of employee 1, today at 10:30.
    EXPECT_EQ(JournalCount(), 2);
    // Record 1 is the journal's first record, so the clock-in is record 2. It holds the date and
    // time 202612091030, the letter I, "0", 8 blanks, the employee number 1 padded to 8, and 18
    // blanks.
    EXPECT_EQ(JournalRecord(2), "202612091030I0" + k8 + "1       " + k9 + k9);

    clock.Set(LocalTime{2026, 12, 9, 17, 45, 0});
    // A business date set beforehand is not replaced by the clock-out.
    gReg.gBusinessDate = "20261208";  // kept when set
    Type("111");
    BOp_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "Clockout Successful Ann 17:45");
    EXPECT_EQ(gReg.gBusinessDate, "20261208");
    // Clocked in, so clocked out: a "U" record at 17:45.
    EXPECT_EQ(JournalCount(), 3);
    EXPECT_EQ(JournalRecord(3), "202612091745U0" + k8 + "1       " + k9 + k9);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeysTest, ClockKeyRefusals) {
    AddCashier("111", "00000001", "Ann", 1);
    Type("222");
    BOp_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "Not Found");
    // An empty code leaves the message line blank: nothing is looked up.
    Type("");
    BOp_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "");
    // With a line in the sale, the known code is refused and the journal keeps only its first
    // record.
    AddLine("A", 1, Money::FromUnits(1));
    Type("111");
    BOp_Click(CurrentSale(), 3);
    EXPECT_EQ(MessageLine(), "Operation Not Allowed in Mid Sale");
    EXPECT_EQ(JournalCount(), 1);  // nobody clocked
}

TEST_F(KeysTest, SalespersonKey) {
    gData.SalesmanTable.push_back(SalesmanRow{"00000004", "44", "Bob"});
    gData.gSalesmanCount = 1;
    // With nothing typed, "Invalid Entry". The unknown code 45 leaves salesmanIndex at 0. Code 44
    // finds Bob at index 1.
    BOp_Click(CurrentSale(), 4);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    Type("45");
    BOp_Click(CurrentSale(), 4);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_EQ(TestSale().salesmanIndex, 0);
    Type("44");
    BOp_Click(CurrentSale(), 4);
    EXPECT_EQ(MessageLine(), "Salesman Bob");
    EXPECT_EQ(TestSale().salesmanIndex, 1);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeysTest, ClientKey) {
    // Nothing typed: the client number is asked.
    BOp_Click(CurrentSale(), 6);
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(MessageLine(), "Input Client Number & Select Enter");
    EXPECT_TRUE(gReg.gPromptLineActive);
    EXPECT_EQ(gReg.gPromptLine, 7);
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Client Entry");
    BReg_Click(CurrentSale(), 3);  // cancelled
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");

    keys.calls.clear();
    Type("77");
    BOp_Click(CurrentSale(), 6);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_TRUE(keys.calls.empty());

    // A client record of 208 characters in a 210-byte slot, with the client number at column 11
    // and the name at column 19. This is the layout DefaultClient_Load writes.
    std::string rec(208, ' ');
    rec.replace(11, 2, "77");
    rec.replace(19, 11, "Corner Shop");
    ASSERT_TRUE(gData.clients.Open(gConstants.paths.gDataPath + ".CLI", 210, true));
    ASSERT_TRUE(gData.clients.Write(1, rec));
    gData.gClientCount = 1;
    AddLine("A", 2, Money::FromUnits(3));
    Type("77");
    BOp_Click(CurrentSale(), 6);
    EXPECT_TRUE(keys.calls.empty());
    // The client attached: its name, its panel, the totals again.
    EXPECT_EQ(TestSale().clientName, "Corner Shop");
    EXPECT_EQ(MessageLine(), "Client Corner Shop");
    // Attaching the client shows its panel and works the totals out again: 2 x 3.00 = 6.00.
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$6.00");
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeysTest, SearchKeysSearchWhatWasTyped) {
    // Word indexes: client "Cash Customer", product "Description".
    DefaultClient_Load();
    Products({"123"});
    Index_Product();
    Index_Client();
    // "cash" is the start of "Cash Customer". Key 5 searches the client word index, key 7 the
    // product index with "descr", the start of "Description".
    Type("cash");
    BOp_Click(CurrentSale(), 5);
    EXPECT_EQ(keys.calls, Calls{"SearchForm_Show"});
    EXPECT_EQ(keys.searchForm.mode, SearchMode::Clients);  // the clients
    EXPECT_EQ(Entry(), "");
    keys.calls.clear();
    Type("descr");
    BOp_Click(CurrentSale(), 7);
    EXPECT_EQ(keys.calls, Calls{"SearchForm_Show"});
    EXPECT_EQ(keys.searchForm.mode, SearchMode::Products);  // the products
    EXPECT_EQ(Entry(), "");
    // A word nobody has opens no list.
    keys.calls.clear();
    Type("zebra");
    BOp_Click(CurrentSale(), 7);
    EXPECT_TRUE(keys.calls.empty());
}

TEST_F(KeysTest, ProductKey) {
    Products({"123"});
    // With nothing typed the product key gives "Invalid Entry". Code 123 sells the product as a
    // "P" line and runs the kit check for it.
    BOp_Click(CurrentSale(), 8);
    EXPECT_EQ(MessageLine(), "Invalid Entry");

    Type("123");
    BOp_Click(CurrentSale(), 8);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"123"}));
    EXPECT_EQ(TestSale().lineKind, "P");
    EXPECT_TRUE(keys.Called("Kit_Processing(123)"));
    EXPECT_EQ(Entry(), "");

    keys.calls.clear();
    // An unknown code clears both search flags. It shows "Not Found" in the visible Txt_Message
    // control as well as the message line, and plays sound 1. The earlier line stays the only
    // line.
    TestSale().priceSearch = TestSale().stockSearch = true;
    Type("999");
    BOp_Click(CurrentSale(), 8);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_EQ(screen.Text(Id(Control::Txt_Message)), "Not Found");
    EXPECT_TRUE(screen.Visible(Id(Control::Txt_Message)));
    EXPECT_FALSE(TestSale().priceSearch);
    EXPECT_FALSE(TestSale().stockSearch);
    EXPECT_EQ(keys.calls, Calls{"PlaySoundFile(1)"});
    EXPECT_EQ(TestSale().itemCount, 1);
}

TEST_F(KeysTest, OperationKeysDoNothingWhileCounting) {
    TestSale().stockCount = true;
    AddLine("A", 1, Money::FromUnits(1));
    // While counting stock, none of the eight operation keys runs. Each leaves the typed "1" in
    // place.
    for (int key = 1; key <= 8; ++key) {
        Type("1");
        BOp_Click(CurrentSale(), key);
        EXPECT_EQ(Entry(), "1") << key;
    }
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(TestSale().itemCount, 1);
}

// ---- block, erase, quantity ---------------------------------------------------------------------------

TEST_F(KeysTest, BlockTogglesTheMaskAndEraseEmpties) {
    Type("12");
    // BReg key 1 masks the entry box with '*' and keeps what was typed. A second press removes the
    // mask, and key 2 then empties the box.
    BReg_Click(CurrentSale(), 1);
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, '*');
    EXPECT_TRUE(gReg.gEntryMasked);
    EXPECT_EQ(Entry(), "12");
    BReg_Click(CurrentSale(), 1);
    EXPECT_EQ(screen.State(kEntryBox).passwordChar, 0);
    EXPECT_FALSE(gReg.gEntryMasked);
    BReg_Click(CurrentSale(), 2);
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(screen.Focus(), kEntryBox);
}

TEST_F(KeysTest, QuantityForTheNextProduct) {
    struct Case {
        const char* what;
        bool exchange, counting;
        RegisterMode mode;
        const char* typed;
        double quantity;  // 0: refused
        const char* message;
    };
    const Case cases[] = {
        {"sale", false, false, RegisterMode::Sales, "3", 3, "Quantity 3"},
        {"cleaned", false, false, RegisterMode::Sales, "1,50", 1.5, "Quantity 1.50"},
        {"money sign", false, false, RegisterMode::Sales, "$ 2", 2, "Quantity 2"},
        {"zero in a sale", false, false, RegisterMode::Sales, "0", 0, "Invalid Entry"},
        {"negative in a sale", false, false, RegisterMode::Sales, "-2", 0, "Invalid Entry"},
        {"limit", false, false, RegisterMode::Sales, "99999", 0, "Invalid Entry"},
        {"under the limit", false, false, RegisterMode::Sales, "99998.5", 99998.5, "Quantity 99998.5"},
        {"nothing typed", false, false, RegisterMode::Sales, "", 0, "Invalid Entry"},
        {"exchange", true, false, RegisterMode::Sales, "-2", -2, "Quantity -2"},
        {"exchange limit", true, false, RegisterMode::Sales, "99999", 0, "Invalid Entry"},
        {"exchange lower limit", true, false, RegisterMode::Sales, "-99999", 0, "Invalid Entry"},
        {"counting", false, true, RegisterMode::StockCount, "-4", -4, "Quantity -4"},
        {"receive PO", false, false, RegisterMode::ReceivePO, "-1", -1, "Quantity -1"},
        {"new PO", false, false, RegisterMode::NewPurchaseOrder, "-1", -1, "Quantity -1"},
        {"pack order", false, false, RegisterMode::PackOrder, "-1", -1, "Quantity -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSale().quantity = 1;
        TestSale().exchangeMode = c.exchange;
        TestSale().stockCount = c.counting;
        TestSale().mode = c.mode;
        Type(c.typed);
        BReg_Click(CurrentSale(), 3);
        // A refused entry leaves the quantity at the 1 set at the start of each pass.
        EXPECT_EQ(TestSale().quantity, c.quantity == 0 ? 1 : c.quantity);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(Entry(), "");
    }
}

TEST_F(KeysTest, QuantityOfTheSelectedLine) {
    AddLine("A", 1, Money::FromUnits(1));
    AddLine("B", 2, Money::FromUnits(1));
    Reg().receipt.selectedLine = 2;
    Type("4");
    // A selected line takes the typed quantity itself and leaves the next product's quantity at 1.
    // The total becomes 1 x 1 + 4 x 1 = 5.00.
    BReg_Click(CurrentSale(), 3);
    EXPECT_EQ(TestSale().lines[2].quantity, 4);
    EXPECT_EQ(TestSale().quantity, 1);
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$5.00");  // 1 + 4 x 1
    EXPECT_EQ(screen.Text(Id(Control::Rt_Quantity, 2)), "4");
    EXPECT_EQ(Reg().receipt.selectedLine, 0);  // the redisplay drops the selection

    Reg().receipt.selectedLine = 2;
    Type("0");
    BReg_Click(CurrentSale(), 3);
    EXPECT_EQ(TestSale().lines[2].quantity, 4);
    EXPECT_EQ(MessageLine(), "Invalid Entry");

    // Receiving a purchase order counts up.
    TestSale().mode = RegisterMode::ReceivePO;
    Reg().receipt.selectedLine = 2;
    Type("3");
    // While receiving a purchase order the typed quantity is added: 4 + 3 = 7.
    BReg_Click(CurrentSale(), 3);
    EXPECT_EQ(TestSale().lines[2].quantity, 7);
}

TEST_F(KeysTest, QuantityKeyCancelsAPendingQuestion) {
    BOp_Click(CurrentSale(), 6);  // the client number asked
    ASSERT_TRUE(gReg.gPromptLineActive);
    Type("5");
    BReg_Click(CurrentSale(), 3);
    // The question goes with what was typed for it; no quantity is taken.
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(TestSale().quantity, 1);
    EXPECT_EQ(Entry(), "");
    EXPECT_TRUE(keys.calls.empty());
}

TEST_F(KeysTest, QuantityKeyLeavesThePaymentPage) {
    screen.SetCaption(Id(Control::BDep, 1), "Grocery");
    gReg.gKeyPage = KeyPage::Payment;
    Type("2");
    BReg_Click(CurrentSale(), 3);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);  // the default page
}

// ---- Enter ------------------------------------------------------------------------------------------------

class EnterTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        // The register starts logged out with the login question pending. Four cashiers are added
        // with levels 1, 2, 3 and 0, and the login test shows which of them may log in.
        gReg.gLoggedOut = true;
        gReg.gBusinessDate.clear();
        gReg.gPromptState = PromptState::Login;
        AddCashier("111", "00000001", "Ann", 1);
        AddCashier("222", "00000002", "Bea", 2);
        AddCashier("333", "00000003", "Cy", 3);
        AddCashier("444", "00000004", "Di", 0);
    }
    // Enter types first and then presses BReg key 4, which is how every answer in these tests
    // reaches the register.
    void Enter(const std::string& typed) {
        Type(typed);
        BReg_Click(CurrentSale(), 4);
    }
};

TEST_F(EnterTest, LoginByCashierLevel) {
    struct Case {
        const char* code;
        std::int32_t cashier;  // 0: refused
        const char* message;
    };
    // Levels 1 and 3 log in. Levels 2 and 0 are refused as not a cashier or salesman, and an
    // unknown code gives "Not Found".
    const Case cases[] = {
        {"111", 1, ""},
        {"333", 3, ""},
        {"222", 0, "Access Denied, Not a Cashier or Salesman"},
        {"444", 0, "Access Denied, Not a Cashier or Salesman"},
        {"555", 0, "Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gReg.gCashierIndex = 0;
        gReg.gBusinessDate.clear();
        keys.calls.clear();
        gReg.gPromptState = PromptState::Login;
        gReg.gDateText.clear();
        MessageLine_Show("Type Cashier Number & Select Enter Button", 0);
        Enter(c.code);
        EXPECT_EQ(gReg.gCashierIndex, c.cashier);
        // Accepted: the day's date, and the first login of the day asks for
        // the drawer's opening amount.
        EXPECT_EQ(MessageLine(), c.cashier ? "Enter Drawer's Opening Amount & Select Enter" : c.message);
        EXPECT_EQ(gReg.gBusinessDate, c.cashier ? "20261209" : "");
        // The accepted login writes the business date 20261209 and the date text "09/Dec/2026"
        // from the test clock.
        EXPECT_EQ(gReg.gDateText, c.cashier ? "09/Dec/2026" : "");
        EXPECT_EQ(gReg.gPromptState, c.cashier ? PromptState::OpeningAmount : PromptState::Login);
        EXPECT_TRUE(keys.calls.empty());
        EXPECT_EQ(Entry(), "");
        EXPECT_FALSE(gReg.gEntryMasked);
    }
}

TEST_F(EnterTest, EmptyLoginDoesNothing) {
    Enter("");
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(gReg.gPromptState, PromptState::Login);
}

TEST_F(EnterTest, LoginClocksInWhenClockingIsAutomatic) {
    gSettings.gAutoClockOut = true;
    Enter("111");
    // Ann was not in: her clock-in at the login.
    EXPECT_EQ(JournalCount(), 2);
    EXPECT_EQ(JournalRecord(2), "202612091030I0" + k8 + "1       " + k9 + k9);
    EXPECT_EQ(MessageLine(), "Enter Drawer's Opening Amount & Select Enter");

    // Cy clocked in at 8:00 and logs in: no second clock-in.
    clock.Set(LocalTime{2026, 12, 9, 8, 0, 0});
    // Cy (employee 3) is clocked in at 8:00 through Clock_In directly. At the 10:30 login no
    // second record is written, so record 3 is still the 8:00 clock-in.
    gReg.gEmployeeNumber = "00000003";
    ASSERT_TRUE(Clock_In());
    clock.Set(LocalTime{2026, 12, 9, 10, 30, 0});
    gReg.gPromptState = PromptState::Login;
    Enter("333");
    EXPECT_EQ(gReg.gCashierIndex, 3);
    EXPECT_EQ(JournalCount(), 3);
    EXPECT_EQ(JournalRecord(3), "202612090800I0" + k8 + "3       " + k9 + k9);
    EXPECT_TRUE(keys.calls.empty());
}

TEST_F(EnterTest, LoginWithoutCashiersFetchesThemFirst) {
    // The cashier table is cut to its first slot and marked empty, so any code sends the login to
    // a communication session first.
    gData.CashierTable.resize(1);
    gData.gCashierCount = 0;
    gData.gNoCashiers = true;
    gSettings.gConnectionMode = ConnectionMode::Interval;  // a standing connection: no dial-up around the session

    // A full session with its window shown; without it nobody can log in.
    keys.commResult = CommResult::NoInternet;
    Enter("999");
    EXPECT_EQ(MessageLine(), "Internet Connection Is Not Available");
    EXPECT_EQ(keys.calls, Calls{"Session_Start(0)"});
    EXPECT_EQ(gReg.gCashierIndex, 0);
    EXPECT_EQ(gReg.gPromptState, PromptState::Login);

    keys.calls.clear();
    // A session that updates products restarts the program instead of checking the code, so nobody
    // is logged in.
    keys.commResult = CommResult::Done;
    keys.commUpdatesProducts = true;
    Enter("999");
    EXPECT_EQ(keys.calls, (Calls{"Session_Start(0)", "RestartProgram"}));
    EXPECT_EQ(gReg.gCashierIndex, 0);

    // A session that brought the cashiers lets the code be checked at once.
    keys.calls.clear();
    keys.commUpdatesProducts = false;
    keys.commBringsCashier = true;
    Enter("999");
    EXPECT_EQ(keys.calls, Calls{"Session_Start(0)"});
    EXPECT_EQ(gReg.gCashierIndex, 1);
    EXPECT_EQ(gReg.gDateText, "09/Dec/2026");
    EXPECT_EQ(MessageLine(), "Enter Drawer's Opening Amount & Select Enter");
    EXPECT_EQ(gReg.gPromptState, PromptState::OpeningAmount);
}

TEST_F(EnterTest, OpeningAmount) {
    struct Case {
        const char* typed;
        std::string record;  // the opening's record, "" when refused
    };
    // Accepted amounts run up to 5000. The record writes the amount as typed without leading zero
    // and padded to 9 columns: "0.01" becomes ".01". 5000.01, 0, negatives and an empty entry are
    // refused.
    const Case cases[] = {{"5000", "202612091030O0" + k8 + "00000001" + "5000     " + k9},
                          {"0.01", "202612091030O0" + k8 + "00000001" + ".01      " + k9},
                          {"5000.01", ""},
                          {"0", ""},
                          {"-20", ""},
                          {"", ""}};
    // Ann has logged in; the day's opening is asked for.
    gReg.gCashierIndex = 1;
    gReg.gBusinessDate = "20261209";
    DefaultClient_Load();  // for the sale the login starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gReg.gPromptState = PromptState::OpeningAmount;
        keys.calls.clear();
        // Key 1's font is set to 13 before each pass. The size 11 after an accepted amount shows
        // the new sale recaptioned the soft keys.
        screen.SetFontSize(SoftKeyId(1), 13);
        // The journal count is taken before each Enter, so the accepted cases check exactly one
        // new record and the refused ones none.
        const std::int64_t before = JournalCount();
        Enter(c.typed);
        EXPECT_TRUE(keys.calls.empty());
        if (!c.record.empty()) {
            // The sale starts: its keys captioned again, no question pending.
            EXPECT_EQ(screen.State(SoftKeyId(1)).font.size, 11);
            EXPECT_EQ(gReg.gPromptState, PromptState::None);
            EXPECT_EQ(TestSale().clientName, "Cash Customer");
            EXPECT_EQ(MessageLine(), "Cashier Login Successful");
            EXPECT_EQ(JournalCount(), before + 1);
            EXPECT_EQ(JournalRecord(before + 1), c.record);
        } else {
            EXPECT_TRUE(keys.calls.empty());
            EXPECT_EQ(JournalCount(), before);
            EXPECT_EQ(MessageLine(), "Enter Drawer's Opening Amount & Select Enter");
            EXPECT_FALSE(timers.Running(TimerId::CIA));  // the request stays
            EXPECT_EQ(gReg.gPromptState, PromptState::OpeningAmount);
        }
        EXPECT_EQ(Entry(), "");
    }
}

TEST_F(EnterTest, PaidOut) {
    const ControlId kPrintoutPanel{Control::Txt_Printer, 0};  // the on-screen printout
    struct Case {
        const char* typed;
        const char* total;  // the slip's total line; nullptr: refused
    };
    // Accepted amounts run from -4999.99 to 5000. -5000, 5000.01 and an empty entry are refused.
    // The slip's total line shows thousands separators and two decimals.
    const Case cases[] = {
        {"-4999.99", "               Total: $  -4,999.99"},
        {"5000", "               Total: $   5,000.00"},
        {"12.5", "               Total: $      12.50"},
        {"-5000", nullptr},
        {"5000.01", nullptr},
        {"", nullptr},
    };
    // Each accepted paid-out is the next record of the journal, by Ann alone.
    const std::string records[] = {"202612091030P0" + k8 + "00000001" + "-4999.99 " + k9,
                                   "202612091030P0" + k8 + "00000001" + "5000     " + k9,
                                   "202612091030P0" + k8 + "00000001" + "12.5     " + k9};
    gReg.gCashierIndex = 1;
    gReg.gBusinessDate = "20261209";
    int written = 0;
    // The slip printed; the printer is the screen for this printout.
    gTerminalNumber = kTerminal;
    // A Com1 printer with gPrintToScreen set on each pass puts the slip into the on-screen
    // printout panel, where the test reads it.
    gSettings.gPrinterType = PrinterType::Com1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gPrint.gPrintToScreen = true;
        screen.SetText(kPrintoutPanel, "");
        gReg.gPromptState = PromptState::PaidOut;
        keys.calls.clear();
        Enter(c.typed);
        EXPECT_TRUE(keys.calls.empty());
        if (c.total) {
            // Record 1 is the journal header, so the n-th accepted paid-out is record n + 1.
            const int record = 2 + written;
            EXPECT_EQ(JournalCount(), record);
            EXPECT_EQ(JournalRecord(record), records[written]);
            ++written;
            EXPECT_EQ(MessageLine(), "Paidout Completed");
            // The slip is on the screen: the drawer left the print-to-screen
            // mode as it was.
            const std::string& shown = screen.Text(kPrintoutPanel);
            EXPECT_NE(shown.find("PAID OUT\r\n"), std::string::npos) << shown;
            EXPECT_NE(shown.find(std::string(c.total) + "\r\n"), std::string::npos) << shown;
            // Closes the on-screen printout so the next pass starts from an empty panel.
            PromptInCIA_Enter(CurrentSale());  // the printout closed
        } else {
            EXPECT_EQ(JournalCount(), 1 + written);
            EXPECT_EQ(MessageLine(), "Invalid Entry, Operation Cancelled");
            EXPECT_EQ(screen.Text(kPrintoutPanel), "");
        }
        EXPECT_EQ(gReg.gPromptState, PromptState::None);
        EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");  // the question's mode is gone
        EXPECT_EQ(Entry(), "");
    }
    // The activity file is opened again to read its last record number. The header and three
    // paid-outs make 4.
    Open_FileActivity();
    EXPECT_EQ(gData.gLastActivityRecord, 4);  // the header and the three paid-outs
    gData.activity.Close();
}

TEST_F(EnterTest, Declaration) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Over (+) or short (-): any amount but 0 that fits the record's 9 columns.
    const Case cases[] = {{"125.50", true},   {"0.01", true},    {"-3", true},   {"-99999.99", true},
                          {"0", false},       {"", false},       {"abc", false}, {"1234567.89", false},
                          {"-100000", false}, {"1000000", false}};
    // Each accepted declaration is the next record of the journal, by Ann.
    const std::string records[] = {"202612091030C0" + k8 + "00000001" + "125.5    " + k9,
                                   "202612091030C0" + k8 + "00000001" + ".01      " + k9,
                                   "202612091030C0" + k8 + "00000001" + "-3       " + k9,
                                   "202612091030C0" + k8 + "00000001" + "-99999.99" + k9};
    gReg.gCashierIndex = 1;
    gReg.gBusinessDate = "20261209";
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gReg.gPromptState = PromptState::Declaration;
        keys.calls.clear();
        Enter(c.typed);
        EXPECT_TRUE(keys.calls.empty());
        if (c.accepted) {
            // The n-th accepted declaration is record n + 1, after the header. A refusal writes
            // nothing.
            EXPECT_EQ(JournalCount(), 2 + written);
            EXPECT_EQ(JournalRecord(2 + written), records[written]);
            ++written;
            EXPECT_EQ(MessageLine(), "Entry Saved Successfully");
        } else {
            EXPECT_EQ(JournalCount(), 1 + written);
            EXPECT_EQ(MessageLine(), "Invalid Entry, Operation Cancelled");
        }
        EXPECT_EQ(gReg.gPromptState, PromptState::None);
        EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");  // the question's mode is gone
    }
}

TEST_F(EnterTest, ASaleEntryIsAProductCode) {
    LoggedIn();
    Products({"123"});
    Enter("123");
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"123"}));
    EXPECT_EQ(Entry(), "");
}

TEST_F(EnterTest, EnterAnswersAPendingQuestion) {
    LoggedIn();
    BOp_Click(CurrentSale(), 6);  // the client number asked
    ASSERT_TRUE(gReg.gPromptLineActive);
    Enter("42");
    // The answer went to the question (no such client), not to a product
    // look-up or a login.
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "Not Found");
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(gReg.gCashierIndex, 0);
}

TEST_F(EnterTest, EnterClosesTheMessageBoxFirst) {
    LoggedIn();
    // The message box Txt_All is shown over a panel. An empty Enter only closes it and brings the
    // receipt grid back.
    screen.Show(Id(Control::Txt_All), true);
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    Enter("");
    EXPECT_FALSE(screen.Visible(Id(Control::Txt_All)));
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
}

TEST_F(EnterTest, StandInsAnswerTheKeysOfMissingSubsystems) {
    RegisterServices standIns;
    // A default-built RegisterServices replaces the one set up for the test, so the Extras and
    // Special pages have nothing to reach and answer "Invalid Entry".
    Reg().services = &standIns;
    LoggedIn();
    struct Case {
        KeyPage page;
        int key;
    };
    // The Extras and Special pages; the System and Print pages are the
    // register's own and always there, the department, Sales, payment and
    // Mode pages the sale's own.
    for (Case c : {Case{KeyPage::Extras, 3}, Case{KeyPage::Special, 6}}) {
        MessageLine_Show("", 0);
        gReg.gKeyPage = c.page;
        mDept_Click(CurrentSale(), c.key);
        EXPECT_EQ(MessageLine(), "Invalid Entry") << c.page;
    }
    // Quantity reads numbers the way the sale engine will.
    Type("2,5");
    BReg_Click(CurrentSale(), 3);
    // "2,5" is taken as 2.5 even here, since the comma is read as a decimal point.
    EXPECT_EQ(TestSale().quantity, 2.5);
}

// ---- clicks by control id ----------------------------------------------------------------------------

TEST_F(KeysTest, ClicksReachTheHandlerOfTheirButton) {
    screen.SetCaption(Id(Control::BDep, 4), "Dairy");
    // A sale total of 1 unit gives mTotalRegister something to finish and save.
    TestSale().total = Money::FromUnits(1);
    Products({"D74"});  // "Description", also in the product word index
    Index_Product();
    // Page 4 key 2 is department 24 x 3 + 2 = 74.
    DepartmentSells(74, "D74");  // key 2 of page 4
    struct Case {
        ControlId id;
        std::function<bool()> happened;
        const char* typed = nullptr;  // typed before the click
    };
    // The clicks run in order and build on each other. BDep 4 opens the page that mDept 2 then
    // sells from. The mNumeric 2 case expects "00" in the box, and the mNumeric 12 case expects
    // "9" added to it.
    const Case cases[] = {
        {Id(Control::BDep, 4), [] { return gReg.gKeyPage == KeyPage::Department4; }},
        {Id(Control::mDept, 2), [this] { return LineKeys() == std::vector<std::string>{"D74"}; }},
        {Id(Control::BSys, 6), [] { return gReg.gKeyPage == KeyPage::Sales; }},
        {Id(Control::BPayment), [] { return gReg.gKeyPage == KeyPage::Payment; }},
        {Id(Control::BOp, 7), [this] { return keys.Called("SearchForm_Show"); }, "descr"},
        {Id(Control::BReg, 1), [] { return gReg.gEntryMasked; }},
        {Id(Control::mTotalRegister), [] { return gSaleSave.gSaleFinished; }},  // the sale saved
        {Id(Control::mNumeric, 2), [this] { return Entry() == "00"; }},
        {Id(Control::mNumeric, 12), [this] { return Entry() == "009"; }},
    };
    for (const Case& c : cases) {
        if (c.typed) Type(c.typed);
        Button_Click(c.id);
        EXPECT_TRUE(c.happened()) << c.id.name << " " << c.id.index;
    }
    // Nine lines, one more than the grid's rows fit, so RT_Down can move the top line to 2 and
    // Rt_Up back to 1.
    for (int i = 1; i <= 9; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(1));
    Button_Click(Id(Control::RT_Down));
    EXPECT_EQ(Reg().receipt.topLine, 2);
    Button_Click(Id(Control::Rt_Up));
    EXPECT_EQ(Reg().receipt.topLine, 1);

    // Ids that are no button of the register do nothing.
    keys.calls.clear();
    Type("7");
    // mNumeric 13 and 0 lie outside the numeric keys used above, and txtCIA and Rt_Number are not
    // buttons. None of them may reach a handler or touch the typed "7".
    for (ControlId id :
         {Id(Control::mNumeric, 13), Id(Control::mNumeric, 0), Id(Control::txtCIA), Id(Control::Rt_Number, 1)})
        Button_Click(id);
    EXPECT_EQ(Entry(), "7");
    EXPECT_TRUE(keys.calls.empty());
}

}  // namespace
}  // namespace tarvo
