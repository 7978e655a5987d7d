/*
 * Tests how the entry box is emptied, how the on-screen keypad types into it, and how
 * BarCode_Change handles product codes, login codes and card swipes typed into it. Each test sets
 * the global register and settings state, puts text in the box with Type, calls one handler and
 * then checks the screen, the ordered list of recorded calls in keys.calls, and the emptied entry.
 * BarCodeTest logs in before each test and adds a helper that builds a one-line sale, so the swipe
 * tests begin with a sale that can be paid.
 */
#include "screen/entry_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/key_fixture.h"
#include "register/prompt_line.h"
#include "register/register_keys.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using Calls = std::vector<std::string>;

// Adds nothing to KeyTest; it gives the tests in this file one fixture name, with its screen,
// keys, timers and register globals.
class EntryBoxTest : public KeyTest {};

// ---- emptying the entry box --------------------------------------------------------------------

TEST_F(EntryBoxTest, ResetMasksOnlyDuringTheLogin) {
    // For each state the setup puts the mask, the mask flag and the focus in the opposite of what
    // is expected afterwards, so the checks can pass only if EntryBox_Reset sets all three itself.
    for (PromptState state : {PromptState::None, PromptState::PaidOut, PromptState::Login, PromptState::OpeningAmount,
                              PromptState::Declaration, PromptState::ClientNumber}) {
        // Failures are tagged with the enum's integer value, because the state cannot be printed
        // directly.
        SCOPED_TRACE(static_cast<int>(state));
        gReg.gPromptState = state;
        gReg.gEntryMasked = state != PromptState::Login;
        screen.SetPasswordChar(kEntryBox, state == PromptState::Login ? 0 : '*');
        screen.SetFocus(kMessageLine);
        Type("1234");
        EntryBox_Reset();
        EXPECT_EQ(Entry(), "");
        EXPECT_EQ(screen.State(kEntryBox).passwordChar, state == PromptState::Login ? '*' : 0);
        EXPECT_EQ(gReg.gEntryMasked, state == PromptState::Login);
        EXPECT_EQ(screen.Focus(), kEntryBox);
    }
}

// ---- keypad ----------------------------------------------------------------------------------------

TEST_F(EntryBoxTest, KeypadKeysTypeTheirTexts) {
    // Indexed by key number minus one: key 1 types "0", key 2 "00", key 3 ".", and keys 4 to 12
    // type the digits 1 to 9.
    const char* texts[] = {"0", "00", ".", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // While logged in and unmasked, the keypad types in plain text (see KeypadMasksALoginCode).
    gReg.gLoggedOut = false;
    for (int n = 1; n <= 12; ++n) {
        // The box is emptied before each key, so each check sees the text of a single key.
        Type("");
        mNumeric_Click(n);
        EXPECT_EQ(Entry(), texts[n - 1]) << n;
    }
    Type("");
    // Keys 2 and 8 give "00" then "5", so keys append to the entry rather than replacing it.
    for (int n : {2, 8}) mNumeric_Click(n);
    EXPECT_EQ(Entry(), "005");
    Type("");
    // "1" + "00" + "." gives "100.", which is four characters long and so puts the caret at 4.
    for (int n : {4, 2, 3}) mNumeric_Click(n);
    EXPECT_EQ(Entry(), "100.");
    EXPECT_EQ(screen.State(kEntryBox).selStart, 4);  // the caret at the end
    EXPECT_EQ(screen.Focus(), kEntryBox);
    // Keys that do not exist type nothing.
    mNumeric_Click(0);
    mNumeric_Click(13);
    EXPECT_EQ(Entry(), "100.");
}

TEST_F(EntryBoxTest, KeypadMasksALoginCode) {
    struct Case {
        bool loggedOut, masked;
        char shown;
    };
    // A mask is shown when logged out or when the mask flag is set; only when both are false does
    // the key show in plain text. Either way the typed text is the same.
    for (Case c : {Case{true, false, '*'}, Case{false, true, '*'}, Case{false, false, 0}}) {
        gReg.gLoggedOut = c.loggedOut;
        gReg.gEntryMasked = c.masked;
        Type("");
        mNumeric_Click(5);
        EXPECT_EQ(screen.State(kEntryBox).passwordChar, c.shown) << c.loggedOut << c.masked;
        EXPECT_EQ(Entry(), "2");
    }
}

// ---- product codes ---------------------------------------------------------------------------------

class BarCodeTest : public EntryBoxTest {
protected:
    // Each product and swipe test starts with a cashier logged in.
    void SetUp() override {
        EntryBoxTest::SetUp();
        LoggedIn();
    }
    // A sale of one line with the total given.
    void Sale(Money total) {
        // One line of quantity 1 priced at the total, plus the sale total itself, so both the line
        // count and the total are nonzero unless the total is zero.
        AddLine("A", 1, total);
        TestSale().total = total;
    }
};

TEST_F(BarCodeTest, AProductCodeAddsItsProduct) {
    // With case letter "b", the typed "123" is looked up as "b123", so the line added is b123 and
    // not 123.
    Products({"123", "b123"});
    TestSale().caseLetter = "b";
    Type("123");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(TestSale().caseLetter, "");
    EXPECT_EQ(TestSale().lineKind, "P");
    EXPECT_EQ(LineKeys(), (std::vector<std::string>{"b123"}));
    EXPECT_EQ(keys.calls, (Calls{"Product_Add", "Kit_Processing(b123)"}));
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
    EXPECT_EQ(Entry(), "");
}

// Only "123" exists, and the case letter turns the typed code into "b123", which is not found.
TEST_F(BarCodeTest, AnUnknownCodeIsReportedThreeWays) {
    Products({"123"});
    AddLine("A", 1, Money::FromUnits(1));
    TestSale().caseLetter = "b";
    TestSale().priceSearch = true;
    TestSale().stockSearch = true;
    Type("123");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(TestSale().caseLetter, "");  // used up all the same
    EXPECT_EQ(MessageLine(), "Not Found");
    // The three ways: the message line with a 5000 ms CIA timer, the Txt_Message box with its own
    // timer, and sound file 1.
    EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
    EXPECT_EQ(screen.Text(ControlId{Control::Txt_Message, 0}), "Not Found");
    EXPECT_TRUE(screen.Visible(ControlId{Control::Txt_Message, 0}));
    EXPECT_TRUE(timers.Running(TimerId::Message));
    EXPECT_EQ(keys.calls, (Calls{"PlaySoundFile(1)"}));
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");  // the searches are off again
    EXPECT_FALSE(TestSale().priceSearch);
    EXPECT_FALSE(TestSale().stockSearch);
    // The line added before the scan is still the only one, so no product was added.
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(Entry(), "");
}

TEST_F(BarCodeTest, NothingHappensWhileTheQuestionLineWaits) {
    gReg.gPromptLineActive = true;
    Type("123");
    BarCode_Change(CurrentSale());
    // While the prompt line waits, the scan is ignored completely and the typed text stays in the
    // box.
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(Entry(), "123");
}

TEST_F(BarCodeTest, ACodeBeforeTheDaysFirstLoginIsALoginCode) {
    AddCashier("111", "00000001", "Ann", 1);
    // An empty business date together with the Login prompt makes the code be read as a cashier
    // code.
    gReg.gBusinessDate.clear();
    gReg.gPromptState = PromptState::Login;
    Type("111");
    BarCode_Change(CurrentSale());
    // "111" matches the cashier added above, at index 1.
    EXPECT_EQ(gReg.gCashierIndex, 1);
    // Logged in on today's date; the day's first login asks for the opening amount.
    EXPECT_EQ(gReg.gBusinessDate, "20261209");
    EXPECT_EQ(gReg.gDateText, "09/Dec/2026");
    EXPECT_EQ(gReg.gPromptState, PromptState::OpeningAmount);
    EXPECT_EQ(MessageLine(), "Enter Drawer's Opening Amount & Select Enter");
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_EQ(Entry(), "");
}

// ---- card swipes --------------------------------------------------------------------------------------

TEST_F(BarCodeTest, ASwipeOpensThePaymentPageAndAsksForTheAmount) {
    gSettings.gCardEnabled = true;
    // The 1250-cent sale appears as "$12.50" on the page and is proposed as "12.5" in the entry
    // box.
    Sale(Money::FromCents(1250));
    Type("%B4111111111111111^DOE/JOHN^2512?");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    // The parser had the track; the register keeps the card it read, never the track.
    EXPECT_EQ(keys.trackWhenParsed, "%B4111111111111111^DOE/JOHN^2512?");
    EXPECT_EQ(gReg.gCardRequest.gCardEntry, CardEntry::Swiped);
    EXPECT_EQ(gReg.gCardRequest.gCardNumber, "4111111111111111");
    EXPECT_EQ(gReg.gCardRequest.gCardName, "DOE/JOHN");
    EXPECT_EQ(gReg.gCardRequest.gCardExpiry, "2512");
    // The payment page with the sale's total and balance, then the card.
    EXPECT_EQ(screen.Text(kSaleTotalCell), "$12.50");
    EXPECT_EQ(screen.Text(ControlId{Control::Tr_Amount, 11}), "$12.50");
    // The caption is reset before parsing, and the card type is looked up by the parsed number.
    EXPECT_EQ(keys.calls, (Calls{"Caption_Reset", "Card_ParseSwipe", "Card_TypeFind(4111111111111111)"}));
    // The amount proposed for confirmation, no track data.
    EXPECT_EQ(MessageLine(), "Confirm Amount of Charge");
    EXPECT_TRUE(gReg.gPromptLineActive);
    EXPECT_EQ(gReg.gPromptLine, 1);
    EXPECT_EQ(Entry(), "12.5");

    // Through Enter the proposed amount stays as well.
    PromptInCIA_Cancel(CurrentSale());  // the first card let go
    // Returning to a department page shows that the key path opens the payment page again.
    gReg.gKeyPage = KeyPage::Department1;
    Type("%B4111111111111111^DOE/JOHN^2512?");
    // Key 4 routes the typed swipe through the register key handler rather than BarCode_Change.
    BReg_Click(CurrentSale(), 4);
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_EQ(Entry(), "12.5");
}

TEST_F(BarCodeTest, SwipesTheRegisterDoesNotTake) {
    struct Case {
        const char* what;
        bool cardEnabled;
        int lines;
        std::int64_t totalCents;
    };
    // Each case blocks the swipe: card processing off, a sale with no lines, or a zero total. The
    // swipe is then discarded with no calls and no change of page.
    const Case cases[] = {
        {"card processing off", false, 1, 1250},
        {"no sale", true, 0, 0},
        {"zero total", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sale is reset so that lines from the previous case do not carry over.
        TestSale() = SaleState{};
        for (int i = 0; i < c.lines; ++i) AddLine("A", 1, Money::FromCents(c.totalCents));
        TestSale().total = Money::FromCents(c.totalCents);
        gSettings.gCardEnabled = c.cardEnabled;
        keys.calls.clear();
        gReg.gKeyPage = KeyPage::Department1;
        // The mode box is blanked so that the "Mode: Sales" check proves the handler rewrote it.
        screen.SetText(kSaleModeBox, "");
        Type("%B4111111111111111^DOE/JOHN^2512?");
        BarCode_Change(CurrentSale());
        EXPECT_TRUE(keys.calls.empty());
        EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
        EXPECT_EQ(gReg.gKeyPage, KeyPage::Department1);
        EXPECT_EQ(Entry(), "");
    }
}

TEST_F(BarCodeTest, ASecondCardIsRefused) {
    gSettings.gCardEnabled = true;
    Sale(Money::FromCents(1250));
    // A card already in the sale makes the swipe be refused with response 9, without parsing the
    // track.
    TestSale().cardInSale = true;
    gReg.gKeyPage = KeyPage::Payment;
    Type("%B5500000000000004^DOE/JANE^2601?");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(keys.calls, (Calls{"Credit_Card_Display_Response(9)"}));
    EXPECT_EQ(screen.Text(kSaleModeBox), "Mode: Sales");
    EXPECT_EQ(Entry(), "");
}

TEST_F(BarCodeTest, ASwipeWithoutACardNumberShowsItsStatus) {
    gSettings.gCardEnabled = true;
    Sale(Money::FromCents(1250));
    // The fake parser finds no card number, so response 6 is shown and no card type is looked up,
    // although the payment page still opens.
    keys.cardNumberInTrack.clear();
    Type("%E?");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_EQ(keys.calls, (Calls{"Caption_Reset", "Card_ParseSwipe", "Credit_Card_Display_Response(6)"}));
    EXPECT_FALSE(keys.CalledAny("Card_TypeFind"));
    EXPECT_EQ(Entry(), "");
}

TEST_F(BarCodeTest, AnUnusableCardShowsItsStatus) {
    gSettings.gCardEnabled = true;
    Sale(Money::FromCents(1250));
    keys.cardTypeStatus = CardStatus{4};  // whatever the card payments said
    Type("%B6011000000000004^DOE/JOHN^2512?");
    BarCode_Change(CurrentSale());
    EXPECT_TRUE(keys.Called("Credit_Card_Display_Response(4)"));
    // An unusable card stops before the amount prompt.
    EXPECT_FALSE(gReg.gPromptLineActive);  // no amount asked
    EXPECT_EQ(Entry(), "");
}

TEST_F(BarCodeTest, ASwipeOnARefusedRefundTakesNoCard) {
    gSettings.gCardEnabled = true;
    // A negative total makes the sale a refund; without return mode the swipe is refused before
    // parsing, and the page and card stay as they were.
    Sale(Money::FromCents(-300));
    gReg.gKeyPage = KeyPage::Department2;
    Type("%B4111111111111111^DOE/JOHN^2512?");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(MessageLine(), "Return/Exchange Is Not Authorized");
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Department2);
    EXPECT_FALSE(keys.Called("Card_ParseSwipe"));
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(gReg.gCardRequest.gCardNumber, "");  // an abandoned swipe keeps no card either

    // With return mode on the refund goes to the card.
    TestSale().returnMode = true;
    Type("%B4111111111111111^DOE/JOHN^2512?");
    BarCode_Change(CurrentSale());
    EXPECT_EQ(gReg.gKeyPage, KeyPage::Payment);
    EXPECT_EQ(MessageLine(), "Confirm Amount of Charge");
    EXPECT_EQ(gReg.gPromptLine, 1);
    EXPECT_TRUE(gReg.gPromptLineActive);
}

}  // namespace
}  // namespace tarvo
