/*
 * Tests how the register answers keys: each test sets register and settings state, types into the
 * entry box, sends key-down and key-up, then checks the highlight, key page, sale, entry text,
 * message line and the service calls recorded in `keys.calls`. `KeyboardTest` extends the shared
 * `KeyTest` fixture, logging in and enabling every button group before each test. Many cases then
 * disable one button to show that a key reaches its button only while that button is enabled.
 * Keyboard mode (`gKeyboardHints`) gates the soft-key highlight and the plus key, and a running
 * card request or an open question line narrows which keys act at all.
 */
#include "register/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/indexes.h"
#include "key_fixture.h"
#include "register/prompt_line.h"
#include "register/register_keys.h"
#include "register/total_key.h"
#include "sale/sale_save.h"
#include "sale/sale_shown.h"
#include "screen/messages.h"
#include "screen/receipt_grid.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Builds a `ControlId`; the index defaults to 0 for controls that are not part of a numbered
// group.
constexpr ControlId Id(Control name, int index = 0) { return ControlId{name, index}; }

using Calls = std::vector<std::string>;

// Fixture shared by every test below; it adds only the button set-up and key helpers to `KeyTest`.
class KeyboardTest : public KeyTest {
protected:
    // The base set-up must run first; logging in and enabling buttons then give each test a
    // register where every key can reach its button.
    void SetUp() override {
        KeyTest::SetUp();
        LoggedIn();
        EnableAllButtons();
    }
    // Enables each button group over an inclusive index range, with the soft keys as `mDept` 1 to
    // 24. Tests call it again after a question line has locked keys, so the next key finds them
    // pressable.
    void EnableAllButtons() {
        auto group = [&](Control name, int from, int to) {
            for (int i = from; i <= to; ++i) screen.SetEnabled(Id(name, i), true);
        };
        group(Control::BReg, 1, 4);
        group(Control::BOp, 1, 8);
        group(Control::BSys, 1, 6);
        group(Control::BDep, 1, 8);
        group(Control::mDept, 1, 24);
        for (Control single : {Control::BPayment, Control::mTotalRegister, Control::Rt_Up, Control::RT_Down})
            screen.SetEnabled(Id(single), true);
    }
    // A key pressed and released without a modifier.
    void Press(int keyCode, int shift = 0) {
        // Both halves are sent because some effects happen only on key-up, such as the entry being
        // emptied while `gClearOnKeyUp` is set.
        Form_KeyDown(keyCode, shift);
        Form_KeyUp(keyCode, shift);
    }
    // A non-zero `gKeyboardHints` turns on keyboard mode, in which the highlight is drawn and plus
    // presses the highlighted soft key.
    void KeyboardMode() { gSettings.gKeyboardHints = 1; }
};

// ---- the highlight ---------------------------------------------------------------------------------

TEST_F(KeyboardTest, ArrowsMoveTheHighlightRoundTheSoftKeys) {
    struct Case {
        int from, key, to;
    };
    // The 24 soft keys behave as rows of 4 that wrap: Up subtracts 4 and Down adds 4, within 1 to
    // 24. For example, Up from 3 gives -1 + 24 = 23, Up from 4 gives 0, which wraps to 24, and
    // Down from 22 gives 26 - 24 = 2. Left and Right step by one and wrap between 1 and 24, while
    // any arrow from 0 (no highlight) lands on key 1.
    const Case cases[] = {
        {3, KeyCode::Up, 23},   {22, KeyCode::Down, 2}, {24, KeyCode::Right, 1}, {1, KeyCode::Left, 24},
        {5, KeyCode::Left, 4},  {5, KeyCode::Right, 6}, {10, KeyCode::Down, 14}, {10, KeyCode::Up, 6},
        {4, KeyCode::Up, 24},   {21, KeyCode::Down, 1}, {0, KeyCode::Left, 1},   {0, KeyCode::Up, 1},
        {0, KeyCode::Right, 1}, {0, KeyCode::Down, 1},
    };
    for (const Case& c : cases) {
        // `gHighlightKey` is a 16-bit field, so the case's int is narrowed.
        gReg.gHighlightKey = static_cast<std::int16_t>(c.from);
        // Something is typed before each arrow so the check below can show the entry is untouched.
        Type("12");
        Press(c.key);
        EXPECT_EQ(gReg.gHighlightKey, c.to) << c.from << " key " << c.key;
        EXPECT_EQ(Entry(), "12");  // arrows leave the entry alone
    }
}

TEST_F(KeyboardTest, TheHighlightShowsAsAPlusInKeyboardModeOnly) {
    // Captions are set first so that a trailing '+' on any key can be checked.
    for (int k = 1; k <= 24; ++k) screen.SetCaption(SoftKeyId(k), "Key" + std::to_string(k));
    // Key 5 gets a bold italic font so the font check further down can show what the highlight
    // leaves behind.
    screen.SetFont(SoftKeyId(5), Font{"Cambria", 13, true, true});
    gReg.gHighlightKey = 4;
    // Outside keyboard mode the highlight still moves from 4 to 5, but no caption changes.
    Press(KeyCode::Right);
    EXPECT_EQ(screen.Caption(SoftKeyId(5)), "Key5");  // not in keyboard mode

    KeyboardMode();
    Press(KeyCode::Left);
    EXPECT_EQ(screen.Caption(SoftKeyId(4)), "Key4+");
    // Down from 4 moves the highlight to 8: the '+' leaves key 4 and appears on key 8.
    Press(KeyCode::Down);
    EXPECT_EQ(screen.Caption(SoftKeyId(4)), "Key4");
    EXPECT_EQ(screen.Caption(SoftKeyId(8)), "Key8+");
    // The key the highlight left ends with bold and italic turned off, whatever font it had
    // before.
    EXPECT_EQ(screen.State(SoftKeyId(5)).font, (Font{"Cambria", 13, false, false}));
    // Exactly one caption, key 8's, may carry the '+'.
    for (int k = 1; k <= 24; ++k) {
        const std::string& caption = screen.Caption(SoftKeyId(k));
        EXPECT_EQ(caption.back() == '+', k == 8) << k;
    }
}

TEST_F(KeyboardTest, PlusPressesTheHighlightedSoftKey) {
    // Key 3 of page 2 is department 27, which sells product 123.
    Products({"123"});
    DepartmentSells(27, "123");
    gReg.gKeyPage = KeyPage::Department2;
    gReg.gHighlightKey = 3;
    // Both the keypad plus and Shift+Equals act as the plus key.
    for (auto [key, shift] : {std::pair{KeyCode::NumAdd, 0}, std::pair{KeyCode::Equals, KeyShift::Shift}}) {
        SCOPED_TRACE(key);
        // The sale and the keyboard mode are reset so each key starts from an empty sale outside
        // keyboard mode.
        TestSale() = SaleState{};
        gSettings.gKeyboardHints = 0;
        keys.calls.clear();
        Press(key, shift);
        EXPECT_EQ(TestSale().itemCount, 0);  // not in keyboard mode

        KeyboardMode();
        // In keyboard mode plus presses soft key 3, which sells product 123 through
        // `Kit_Processing`.
        Press(key, shift);
        EXPECT_EQ(LineKeys(), (std::vector<std::string>{"123"}));
        EXPECT_EQ(keys.calls, Calls{"Kit_Processing(123)"});

        keys.calls.clear();
        // With the soft key disabled, plus adds nothing: the count stays at the 1 line from the
        // previous press.
        screen.SetEnabled(SoftKeyId(3), false);
        Press(key, shift);
        EXPECT_EQ(TestSale().itemCount, 1);
        EXPECT_TRUE(keys.calls.empty());
        screen.SetEnabled(SoftKeyId(3), true);
    }
    // Highlight 0 means no key is highlighted, so plus does nothing even though keyboard mode is
    // still on from the loop.
    gReg.gHighlightKey = 0;
    keys.calls.clear();
    Press(KeyCode::NumAdd);
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_TRUE(keys.calls.empty());
}

// ---- page keys ------------------------------------------------------------------------------------

TEST_F(KeyboardTest, SlashAfterADigitOpensThatDepartmentPage) {
    screen.SetCaption(Id(Control::BDep, 3), "Produce");
    screen.SetCaption(Id(Control::BDep, 8), "Toys");
    struct Case {
        const char* typed;
        KeyPage page;
    };
    // Only a single digit from 1 to 8 that names a department page opens it. "9", "0", "33", an
    // empty entry and a letter all leave page 1 showing.
    const Case cases[] = {{"3", KeyPage::Department3}, {"8", KeyPage::Department8},  {"9", KeyPage::Department1},
                          {"0", KeyPage::Department1}, {"33", KeyPage::Department1}, {"", KeyPage::Department1},
                          {"a", KeyPage::Department1}};
    for (int key : {KeyCode::NumDivide, KeyCode::Slash}) {
        for (const Case& c : cases) {
            gReg.gKeyPage = KeyPage::Department1;
            Type(c.typed);
            Press(key);
            EXPECT_EQ(gReg.gKeyPage, c.page) << key << " after " << c.typed;
            // The entry is emptied in every case, including those that open no page.
            EXPECT_EQ(Entry(), "");
        }
    }
    // A disabled department button blocks its page even when its digit is typed.
    screen.SetEnabled(Id(Control::BDep, 3), false);
    gReg.gKeyPage = KeyPage::Department1;
    Type("3");
    Press(KeyCode::Slash);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);
}

// A card reader types the track as keys: its "/" and "*" stay in the entry box.
TEST_F(KeyboardTest, SlashAndStarInACardTrackAreTyped) {
    screen.SetCaption(Id(Control::BDep, 3), "Produce");
    gReg.gKeyPage = KeyPage::Department1;
    TestSale().quantity = 1;
    // Slash, keypad divide, and Shift+8 (the star) are each tried after the track text.
    const std::pair<int, int> trackKeys[] = {
        {KeyCode::Slash, 0}, {KeyCode::NumDivide, 0}, {KeyCode::Digit8, KeyShift::Shift}};
    for (auto [key, shift] : trackKeys) {
        // Because the entry holds card-track text, none of these keys acts as a page or quantity
        // key: page, quantity and entry stay as they were.
        Type("%B4111111111111111^DOE");
        Press(key, shift);
        EXPECT_EQ(Entry(), "%B4111111111111111^DOE") << key;
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);
        EXPECT_EQ(TestSale().quantity, 1);
    }
}

TEST_F(KeyboardTest, F5StepsThroughThePages) {
    // Only department pages 2, 4 and 7 get captions; the cases show F5 stepping over the pages
    // without one.
    for (int p : {2, 4, 7}) screen.SetCaption(Id(Control::BDep, p), "Page " + std::to_string(p));
    struct Case {
        KeyPage from, to;
    };
    // F5 moves to the next captioned department page (3 goes to 4, 7 and 8 go to Mode). Mode is
    // followed by Print, and Print wraps to the first captioned page, 2, as does None. Any other
    // page goes to Mode.
    const Case cases[] = {
        {KeyPage::None, KeyPage::Department2},
        {KeyPage::Department2, KeyPage::Department4},
        {KeyPage::Department3, KeyPage::Department4},
        {KeyPage::Department4, KeyPage::Department7},
        {KeyPage::Department7, KeyPage::Mode},
        {KeyPage::Department8, KeyPage::Mode},
        {KeyPage::Mode, KeyPage::Print},
        {KeyPage::Print, KeyPage::Department2},
        {KeyPage::System, KeyPage::Mode},
        {KeyPage::Extras, KeyPage::Mode},
        {KeyPage::Sales, KeyPage::Mode},
        {KeyPage::Special, KeyPage::Mode},
        {KeyPage::Payment, KeyPage::Mode},
    };
    for (const Case& c : cases) {
        gReg.gKeyPage = c.from;
        gReg.gHighlightKey = 9;
        Press(KeyCode::F5);
        EXPECT_EQ(gReg.gKeyPage, c.to) << "from " << c.from;
        // Every F5 also resets the highlight to the first soft key.
        EXPECT_EQ(gReg.gHighlightKey, 1);
    }
}

// ---- function keys ------------------------------------------------------------------------------------

TEST_F(KeyboardTest, FunctionKeysPressTheirButtons) {
    // Word indexes for the searches of F11 (clients) and F12 (products).
    DefaultClient_Load();  // "Cash Customer"
    Products({"123"});     // "Description"
    Index_Product();
    Index_Client();
    // `call` is an empty string where no service call is expected; `message` is empty where no
    // message is expected.
    struct Case {
        int key;
        const char* typed;
        const char* call;     // what the key reached, or
        const char* message;  // what its button answered
    };
    // F7, F9 and F10 with nothing typed answer through the message line, while F11 and F12 with
    // search text open the search form.
    const Case cases[] = {
        {KeyCode::F7, "", "", "Invalid Entry, Line No. to Void is Required"},
        {KeyCode::F9, "", "", "Invalid Entry"},
        {KeyCode::F10, "", "", "Input Client Number & Select Enter"},
        {KeyCode::F11, "cash", "SearchForm_Show", ""},
        {KeyCode::F12, "descr", "SearchForm_Show", ""},
    };
    for (const Case& c : cases) {
        keys.calls.clear();
        MessageLine_Show("", 0);
        Type(c.typed);
        Press(c.key);
        // `*c.call` is true only for a non-empty string, so an empty `call` expects no calls at
        // all.
        EXPECT_EQ(keys.calls, *c.call ? Calls{c.call} : Calls()) << c.key;
        EXPECT_EQ(MessageLine(), c.message) << c.key;
        // The client search lists clients (mode 2), the product search products (1).
        if (c.key == KeyCode::F11) {
            EXPECT_EQ(keys.searchForm.mode, SearchMode::Clients);
        }
        if (c.key == KeyCode::F12) {
            EXPECT_EQ(keys.searchForm.mode, SearchMode::Products);
        }
        // The client number asked is let go before the next key, and the
        // keys it locked are pressable again.
        if (gReg.gPromptLineActive) PromptInCIA_Cancel(CurrentSale());
        // Keys locked by the client-number question are enabled again before the next case.
        EnableAllButtons();
    }
    // Disabled buttons are not pressed.
    for (int i = 1; i <= 8; ++i) screen.SetEnabled(Id(Control::BOp, i), false);
    // The Total key is disabled as well, so F1 must not finish the sale.
    screen.SetEnabled(Id(Control::mTotalRegister), false);
    keys.calls.clear();
    // F2 to F5 are skipped because this step disables only the `BOp` buttons and the Total key.
    for (int key = KeyCode::F1; key <= KeyCode::F12; ++key) {
        if (key == KeyCode::F2 || key == KeyCode::F3 || key == KeyCode::F4 || key == KeyCode::F5) continue;
        Type(key == KeyCode::F11 ? "cash" : key == KeyCode::F12 ? "descr" : "");
        Press(key);
    }
    EXPECT_TRUE(keys.calls.empty());
    // The sale is not finished, so F1 did not reach its disabled button.
    EXPECT_FALSE(gSaleSave.gSaleFinished);

    // F1 is the Total key: the sale is saved and the end-of-sale pause begins.
    screen.SetEnabled(Id(Control::mTotalRegister), true);
    Press(KeyCode::F1);
    EXPECT_TRUE(gSaleSave.gSaleFinished);
    // Finishing the sale starts the EndSale timer that begins the pause.
    EXPECT_TRUE(timers.Running(TimerId::EndSale));
}

TEST_F(KeyboardTest, PaymentAndPageFunctionKeysHighlightTheFirstSoftKey) {
    TestSale().total = Money::FromUnits(3);
    gReg.gHighlightKey = 7;
    // F2 opens the Payment page and moves the highlight from 7 to 1.
    Press(KeyCode::F2);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_EQ(gReg.gHighlightKey, 1);

    struct Case {
        int key;
        KeyPage page;
    };
    for (Case c : {Case{KeyCode::F3, KeyPage::Special}, Case{KeyCode::F4, KeyPage::Sales}}) {
        gReg.gHighlightKey = 7;
        Press(c.key);
        EXPECT_EQ(gReg.gKeyPage, c.page);
        EXPECT_EQ(gReg.gHighlightKey, 1);
    }

    // A Payment key that did not run leaves the highlight.
    screen.SetEnabled(Id(Control::BPayment), false);
    // With `BPayment` disabled, F2 changes nothing, and the highlight stays at 7.
    gReg.gHighlightKey = 7;
    Press(KeyCode::F2);
    EXPECT_EQ(gReg.gHighlightKey, 7);

    AddLine("A", 1, Money::FromUnits(1));
    // F6 empties the sale's lines and also resets the highlight to 1.
    Press(KeyCode::F6);
    EXPECT_EQ(TestSale().itemCount, 0);
    EXPECT_EQ(gReg.gHighlightKey, 1);
}

TEST_F(KeyboardTest, BeforeLoginOnlyTotalClockAndTheEntryKeysWork) {
    gReg.gLoggedOut = true;
    gReg.gPromptState = PromptState::Login;
    gReg.gKeyPage = KeyPage::Department3;
    AddLine("A", 1, Money::FromUnits(1));
    gReg.gHighlightKey = 5;
    // Before login these keys only empty the entry. The page, sale, highlight, calls and message
    // line checked below stay unchanged.
    for (int key : {KeyCode::F3, KeyCode::F4, KeyCode::F5, KeyCode::F6, KeyCode::F7, KeyCode::F9, KeyCode::F10}) {
        Type("1");
        Press(key);
        EXPECT_EQ(Entry(), "") << key;  // the key still empties the entry
    }
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department3);
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(gReg.gHighlightKey, 5);
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(MessageLine(), "");

    // Insert is ignored and does not even empty the entry.
    Type("12");
    Press(KeyCode::Insert);
    EXPECT_FALSE(gReg.gEntryMasked);
    EXPECT_EQ(Entry(), "12");

    DefaultClient_Load();  // for the sale after this one
    Press(KeyCode::F1);
    EXPECT_TRUE(gSaleSave.gSaleFinished);  // the Total key saved the sale
    Timer_EndSale_Timer();                 // the pause over: the next sale
    EnableAllButtons();                    // as the next sale finds them
    TestSale().itemCount = 0;
    // Adds cashier Ann with code "111" so that F8 can clock her in.
    AddCashier("111", "00000001", "Ann", 1);
    Type("111");
    Form_KeyDown(KeyCode::F8, 0);
    EXPECT_EQ(MessageLine(), "Clockin Successful Ann 10:30");
}

TEST_F(KeyboardTest, EntryKeys) {
    Type("5");
    Press(KeyCode::Insert);
    // Insert turns on masking of the entry.
    EXPECT_TRUE(gReg.gEntryMasked);
    Type("5");
    Press(KeyCode::Delete);
    EXPECT_EQ(Entry(), "");
    // The keypad star and Shift+8 both set the quantity from the entry, here 3, through `BReg` 3.
    for (auto [key, shift] : {std::pair{KeyCode::NumMultiply, 0}, std::pair{KeyCode::Digit8, KeyShift::Shift}}) {
        TestSale().quantity = 1;
        Type("3");
        Press(key, shift);
        EXPECT_EQ(TestSale().quantity, 3) << key;
        // With `BReg` 3 disabled, the typed 4 is not taken, and the quantity stays 3.
        screen.SetEnabled(Id(Control::BReg, 3), false);
        Type("4");
        Form_KeyDown(key, shift);
        EXPECT_EQ(TestSale().quantity, 3) << key;
        screen.SetEnabled(Id(Control::BReg, 3), true);
    }
}

TEST_F(KeyboardTest, EnterRunsTheEnterKeyEvenWhenItsButtonIsDisabled) {
    Products({"123"});
    // Enter bypasses the enabled state of `BReg` 4 and still adds the line.
    screen.SetEnabled(Id(Control::BReg, 4), false);
    Type("123");
    Press(KeyCode::Enter);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"123"}));
}

TEST_F(KeyboardTest, PageKeysScrollTheReceipt) {
    // Nine lines, with the receipt's top line set to 1.
    for (int i = 1; i <= 9; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(1));
    Reg().receipt.topLine = 1;
    Type("7");
    // PageUp moves the top line from 1 to 2, and PageDown moves it back to 1.
    Press(KeyCode::PageUp);
    EXPECT_EQ(Reg().receipt.topLine, 2);
    Press(KeyCode::PageDown);
    EXPECT_EQ(Reg().receipt.topLine, 1);
    EXPECT_EQ(Entry(), "7");  // no clearing after the page keys
    // PageUp goes through the `RT_Down` button: disabled, it leaves the top line at 1.
    screen.SetEnabled(Id(Control::RT_Down), false);
    Press(KeyCode::PageUp);
    EXPECT_EQ(Reg().receipt.topLine, 1);
}

// ---- shifted keys -------------------------------------------------------------------------------

TEST_F(KeyboardTest, ShiftF11OpensTheNewClientEntry) {
    // The Mode page's new-client key, which first needs a client to copy.
    Press(KeyCode::F11, KeyShift::Shift);
    // With no client selected, the new-client key only asks for one.
    EXPECT_EQ(MessageLine(), "Begin by selecting a client to duplicate");
    struct Case {
        const char* what;
        bool loggedOut, counting, enabled;
    };
    // The cases are logged out, stock counting, and `BOp` 6 disabled. With Ctrl+F11, each must
    // leave no message and no call.
    for (Case c : {Case{"logged out", true, false, true}, Case{"counting", false, true, true},
                   Case{"client key off", false, false, false}}) {
        keys.calls.clear();
        MessageLine_Show("", 0);
        gReg.gLoggedOut = c.loggedOut;
        TestSale().stockCount = c.counting;
        screen.SetEnabled(Id(Control::BOp, 6), c.enabled);
        Press(KeyCode::F11, KeyShift::Ctrl);
        EXPECT_EQ(MessageLine(), "") << c.what;
        EXPECT_TRUE(keys.calls.empty()) << c.what;
    }
}

TEST_F(KeyboardTest, ShiftF12SearchesTheProductAliases) {
    // Three fixed-width alias records: a 20-column name padded with spaces, an 8-digit number, and
    // CR LF.
    dir.Write(std::string("Files/") + kTerminal + ".PAX",
              "APPLE RED           00000001\r\nAPRICOT             00000002\r\nBANANA              00000003\r\n");
    Index_Pax();
    ASSERT_EQ(gData.gPaxCount, 3);

    Type("AP");
    Press(KeyCode::F12, KeyShift::Shift);
    EXPECT_EQ(keys.calls, Calls{"SearchForm_Show"});
    EXPECT_EQ(keys.searchForm, (SearchFormSetup{SearchMode::Aliases, 22, {4, 15, 37, 8, 8, 8, 9, 11}, 10}));
    EXPECT_EQ(gData.gSearchText, "AP");
    // "AP" matches the first two records, so the search range is 1 to 2.
    EXPECT_EQ(gData.gSearchFirst, 1);
    EXPECT_EQ(gData.gSearchLast, 2);
    EXPECT_EQ(Entry(), "");

    struct Case {
        const char* what;
        const char* typed;
        bool loggedOut, counting;
    };
    // No match, an empty entry, being logged out, or a stock count each keep the alias search from
    // opening.
    for (Case c : {Case{"no alias", "ZZ", false, false}, Case{"nothing typed", "", false, false},
                   Case{"logged out", "AP", true, false}, Case{"counting", "AP", false, true}}) {
        keys.calls.clear();
        gReg.gLoggedOut = c.loggedOut;
        TestSale().stockCount = c.counting;
        Type(c.typed);
        Press(KeyCode::F12, KeyShift::Shift);
        EXPECT_TRUE(keys.calls.empty()) << c.what;
    }
}

TEST_F(KeyboardTest, OtherShiftedKeysDoNothing) {
    // With Shift held, these keys do nothing, not even empty the entry.
    for (int key : {KeyCode::Enter, KeyCode::F1, KeyCode::F5, KeyCode::Delete, KeyCode::Slash}) {
        Type("3");
        Press(key, KeyShift::Shift);
        EXPECT_EQ(Entry(), "3") << key;
    }
    EXPECT_TRUE(keys.calls.empty());
}

// ---- card requests and questions ----------------------------------------------------------------------

TEST_F(KeyboardTest, EveryKeyWaitsForARunningCardRequest) {
    // While `gCardBusy` is set, every key is ignored and the entry keeps its text. The pending
    // key-up clearing is dropped, so `gClearOnKeyUp` ends false.
    gReg.gCardBusy = true;
    gReg.gClearOnKeyUp = true;
    for (int key : {KeyCode::Enter, KeyCode::F1, KeyCode::F2, KeyCode::Delete, KeyCode::Escape}) {
        Type("1");
        Press(key);
        EXPECT_EQ(Entry(), "1") << key;
    }
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_FALSE(gReg.gClearOnKeyUp);
}

TEST_F(KeyboardTest, APendingQuestionTakesOnlyEnterAndEscape) {
    // F10 opens the client-number question, which locks out other keys.
    Press(KeyCode::F10);  // the client number asked
    ASSERT_TRUE(gReg.gPromptLineActive);
    Type("4111");
    // While the question is open, F1 and Delete are ignored: nothing is saved and the entry is
    // kept.
    Press(KeyCode::F1);
    Press(KeyCode::Delete);
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_FALSE(gSaleSave.gSaleFinished);
    EXPECT_EQ(Entry(), "4111");
    EXPECT_TRUE(gReg.gPromptLineActive);
    // Enter answers it (no such client), Escape cancels the next one.
    Press(KeyCode::Enter);
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "Not Found");
    EnableAllButtons();
    Press(KeyCode::F10);
    ASSERT_TRUE(gReg.gPromptLineActive);
    Type("4111");
    // Escape closes the question without a message and puts the mode box back to Sales.
    Press(KeyCode::Escape);
    EXPECT_FALSE(gReg.gPromptLineActive);
    EXPECT_EQ(MessageLine(), "");
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
    EXPECT_TRUE(keys.calls.empty());
}

TEST_F(KeyboardTest, KeyUpKeepsTheProposedCardAmount) {
    gReg.gPromptLineActive = true;
    gReg.gPromptLine = 1;
    Type("12.50");
    gReg.gClearOnKeyUp = true;
    Form_KeyUp(KeyCode::Enter, 0);
    EXPECT_EQ(Entry(), "12.50");
    EXPECT_FALSE(gReg.gClearOnKeyUp);

    gReg.gPromptLine = 3;
    gReg.gClearOnKeyUp = true;
    Form_KeyUp(KeyCode::Enter, 0);
    EXPECT_EQ(Entry(), "");
}

TEST_F(KeyboardTest, APlusAloneIsNoAnswer) {
    gReg.gPromptLineActive = true;
    gReg.gPromptLine = 1;
    for (auto [typed, left] : {std::pair{"+", ""}, std::pair{"1+", "1+"}, std::pair{"++", "++"}}) {
        Type(typed);
        Form_KeyUp(KeyCode::NumAdd, 0);
        EXPECT_EQ(Entry(), left) << typed;
    }
    // With no question open, a lone "+" stays as well.
    gReg.gPromptLineActive = false;
    Type("+");
    Form_KeyUp(KeyCode::NumAdd, 0);
    EXPECT_EQ(Entry(), "+");
}

// ---- focus ------------------------------------------------------------------------------------------

TEST_F(KeyboardTest, CellsHandTheFocusBackToTheEntryBox) {
    // Each of these receipt, total and mode cells passes the focus back to the entry box when it
    // gets it.
    for (ControlId id :
         {Id(Control::Rt_Description, 2), Id(Control::Rt_Extension, 1), Id(Control::Rt_Price, 7),
          Id(Control::Rt_Quantity, 3), Id(Control::Rt_Tax, 4), Id(Control::Rt_Total), Id(Control::Txt_Mode),
          Id(Control::txtCIA), Id(Control::Tr_Amount, 11), Id(Control::Tr_Title, 6)}) {
        screen.SetFocus(id);
        Control_GotFocus(id);
        EXPECT_EQ(screen.Focus(), kEntryBox) << id.name;
    }
    // The barcode control keeps the focus.
    screen.SetFocus(Id(Control::BarCode));
    Control_GotFocus(Id(Control::BarCode));
    EXPECT_EQ(screen.Focus(), Id(Control::BarCode));
}

TEST_F(KeyboardTest, TouchingALineNumberSelectsTheLine) {
    for (int i = 1; i <= 9; ++i) AddLine(std::to_string(i), 1, Money::FromUnits(1));
    Reg().receipt.topLine = 3;
    Receipt_Display(Reg().receipt, TestSale());
    Control_GotFocus(Id(Control::Rt_Number, 2));
    EXPECT_EQ(Reg().receipt.selectedLine, 4);
    EXPECT_EQ(screen.Focus(), kEntryBox);
    // Voiding then takes the selected line.
    gReg.gLoggedOut = false;
    Press(KeyCode::F7);
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"1", "2", "3", "5", "6", "7", "8", "9"}));
}

}  // namespace
}  // namespace tarvo
