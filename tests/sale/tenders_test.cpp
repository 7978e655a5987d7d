// Tenders and change: the payment kinds list, the payment page's keys, each
// tender key's amount rules (typed, fixed, as-is, capped), the automatic
// exchange and change lines, removal, the tender limit, the card hand-over
// and the paid / change / balance / status recomputation. Amounts are checked
// with four decimals so that a stray fraction of a cent shows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/settings.h"
#include "register/register_fixture.h"
#include "register_mode_print.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/tenders.h"
#include "screen/controls.h"
#include "screen/panels.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Comparing formatted text instead of Money values also makes a failed expectation print both
// amounts in readable form.
std::string Amt(Money m) { return m.Format("#0.0000"); }
// The parse result is dereferenced without a check, so every literal handed to M must be one
// Money::Parse accepts.
Money M(const char* text) { return *Money::Parse(text); }

// The totals panel rows as these tests read them: 7 to 9 hold the tenders, 10 the change and 11
// the balance due.
ControlId TitleRow(int row) { return ControlId{Control::Tr_Title, row}; }
ControlId AmountRow(int row) { return ControlId{Control::Tr_Amount, row}; }

// Stands in for the register's services and records each dialogue the payment code opens by name,
// so a test can check what was asked without any window.
class TenderKeys : public RegisterServices {
public:
    std::vector<std::string> calls;
    // Matches the whole recorded text. Order and repeats are ignored, so it only says whether the
    // call happened at least once.
    bool Called(const std::string& c) const {
        for (const std::string& x : calls)
            if (x == c) return true;
        return false;
    }
    void Credit_Card_PromptAmount(const SaleState&) override { calls.push_back("Credit_Card_PromptAmount"); }
    void Credit_Card_PromptCardNumber() override { calls.push_back("Credit_Card_PromptCardNumber"); }
    void Credit_Card_Display_Response(CardStatus status) override {
        // The status number is part of the recorded text, so a test looks for an exact form such
        // as "Credit_Card_Display_Response(9)".
        calls.push_back("Credit_Card_Display_Response(" + std::to_string(CardStatus_Number(status)) + ")");
    }
    int PromptInCIA_Show(int question) override {
        calls.push_back("PromptInCIA_Show(" + std::to_string(question) + ")");
        gReg.gPromptLine = static_cast<std::int16_t>(question);  // the question opened, as the prompt line has it
        return 0;
    }
    void Customer_Total(Money, Money, int) override { calls.push_back("Customer_Total"); }
};

// Fills one slot of gSettings.PaymentTypes, with arguments in the order of the fields below. The
// defaults give a type with a typed amount ("0"), no change mode, no rate, no exchange code and no
// reference prompt. Tests that read the payment list call Payment_Setup again after changing a
// type.
void SetType(int i, const char* name1, const char* name2, const char* cardType, const char* changeMode = "",
             const char* amount = "0", const char* asIs = "", double rate = 0, const char* code = "",
             const char* changeType = "", const char* active = "", const char* reference = "") {
    // The slot index is cast unchecked, so i must lie within the PaymentTypes array.
    PaymentType& t = gSettings.PaymentTypes[static_cast<std::size_t>(i)];
    // The type's number is its slot index as text, so a key number and its type slot agree.
    t.Number = std::to_string(i);
    t.Name1 = name1;
    t.Name2 = name2;
    t.CardType = cardType;
    t.ChangeMode = changeMode;
    // An amount of "0" makes the key take the typed entry, or the balance when the entry is empty.
    // A non-zero amount is tendered as a fixed sum, as the gift and coupon cases show.
    t.Amount = M(amount);
    t.AmountAsIs = asIs;
    t.Rate = rate;
    t.Code = code;
    t.ChangeType = changeType;
    t.Active = active;
    t.PromptReference = reference;
}

// The store's payment keys used throughout.
enum Key {
    // Each key value equals the type slot it was configured into, so Press(kCash) presses the soft
    // key of type 1.
    kCash = 1,
    kCheck = 2,
    kForeign = 3,
    kGift = 4,
    kCoupon = 5,
    kTerminalCard = 6,
    kOddRate = 7,
    kFixedChange = 8
};

// Run before Payment_Setup in SetUp, so the payment list is built from exactly these eight types.
void ConfigureTypes() {
    SetType(kCash, "Cash", "", "CA", "", "0", "", 0, "", "", "1");
    // Change mode "0" caps the tender at the balance: 20 typed on a 10 sale is taken as 10 with no
    // change.
    SetType(kCheck, "Check", "", "CK", "0", "0", "", 0, "", "", "", "1");      // capped, reference asked
    // At rate 0.35, 50 typed adds an Exchange line of 17.50, so paid is 50 + 17.50 = 67.50 against
    // a 100 total. Change type "CA" names the Cash line that gives back any excess.
    SetType(kForeign, "US", "Dollars", "US", "1", "0", "", 0.35, "EX", "CA");  // exchange and change lines
    SetType(kGift, "Gift", "Cert", "GC", "", "25");                            // fixed 25
    // The as-is flag takes the fixed 5 whole even over a 3 balance, which gives 2 change.
    SetType(kCoupon, "Coupon", "", "CP", "", "5", "1");                        // fixed 5, as-is
    // Card type "2" is the code the terminal-card tests expect on the posted tender.
    SetType(kTerminalCard, "Card", "", "2");
    // 10 typed at 0.1235 gives 1.235, a half cent, which puts the exchange rounding rule to the
    // test.
    SetType(kOddRate, "Pesos", "", "MX", "1", "0", "", 0.1235, "EX", "CA");
    // The fixed 25 with change mode 1 is taken whole over a 10 balance, and Cash -15 is added as
    // the change line.
    SetType(kFixedChange, "Voucher", "", "VO", "1", "25", "", 0, "EX", "CA");  // fixed 25, change mode 1
}

class TendersTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // Points the register's services at the recorder, so no real dialogue opens during a test.
        Reg().services = &keys;
        // Resetting the tender state before Payment_Setup keeps list entries and card flags from
        // carrying over between tests.
        gTender = TenderState{};
        ConfigureTypes();
        // Builds the payment list from the types just configured, so it must follow
        // ConfigureTypes.
        Payment_Setup();
    }

    // The payment page opened on a sale of `total`.
    void OpenPage(const char* total, int items = 1) {
        TestSale().total = M(total);
        TestSale().itemCount = items;
        // The summary is shown before the page opens; a key pressed while the receipt area shows
        // something else empties the list instead of tendering.
        Summary_Show(TestSale());
        TestSale().balanceDue = TestSale().total;
        Payment_Display(CurrentSale());
        // Calls made while the page opened are cleared, so later checks see only what the key
        // presses caused.
        keys.calls.clear();
    }
    void Press(int key, const std::string& entry = "") {
        // Payment_Process reads the amount from the entry box, so an empty entry stands for "take
        // the balance".
        screen.SetText(kEntryBox, entry);
        Payment_Process(CurrentSale(), key);
    }
    // Amounts are kept as four-decimal text, so equality and PrintTo show any stray fraction of a
    // cent.
    struct Tender {
        std::string description, amount;
        bool operator==(const Tender&) const = default;
        friend void PrintTo(const Tender& t, std::ostream* os) { *os << t.description << " " << t.amount; }
    };
    std::vector<Tender> Tenders() const {
        std::vector<Tender> out;
        // Payments are indexed from 1 up to paymentCount; slot 0 is never read.
        for (int i = 1; i <= TestSale().paymentCount; ++i) {
            const SalePayment& p = TestSale().payments[static_cast<std::size_t>(i)];
            out.push_back({p.description, Amt(p.amount)});
        }
        return out;
    }

    TenderKeys keys;
};

// ---- one tender key on a fresh page ---------------------------------------------------

struct TenderCase {
    const char* name;
    const char* total;
    int key;
    const char* entry;
    std::vector<std::pair<const char*, const char*>> tenders;  // description, amount
    const char* paid;
    const char* balance;
    const char* change;
    // "1" means nothing paid, "2" part paid, and "4" paid in full or over, as the InvoiceStatus
    // test pins down.
    const char* status;
    const char* changeRow;   // Tr_Amount(10)
    const char* balanceRow;  // Tr_Amount(11)
};

// Each case starts from a fresh sale with one key press. For example, 20 cash on a 10 total gives
// change 10, balance 0, status "4" and "$10.00" in row 10. Refund cases negate the typed amount,
// so 5 on -20 leaves -15 due.
const TenderCase kTenderCases[] = {
    {"balance taken with an empty entry", "10", kCash, "", {{"Cash", "10.0000"}}, "10", "0", "0", "4", "", ""},
    {"excess becomes change", "10", kCash, "20", {{"Cash", "20.0000"}}, "20", "0", "10", "4", "$10.00", ""},
    {"partial payment", "10", kCash, "4", {{"Cash", "4.0000"}}, "4", "6", "0", "2", "", "$6.00"},
    {"capped type takes no more than the balance",
     "10",
     kCheck,
     "20",
     {{"Check", "10.0000"}},
     "10",
     "0",
     "0",
     "4",
     "",
     ""},
    {"exchange with change back",
     "100",
     kForeign,
     "100",
     {{"US Dollars", "100.0000"}, {"Exchange", "35.0000"}, {"Cash", "-35.0000"}},
     "100",
     "0",
     "0",
     "4",
     "$35.00",
     ""},
    {"exchange without change",
     "100",
     kForeign,
     "50",
     {{"US Dollars", "50.0000"}, {"Exchange", "17.5000"}},
     "67.5",
     "32.5",
     "0",
     "2",
     "",
     "$32.50"},
    // 10 x 0.1235 = 1.235: +0.001 gives 1.23 where +0.005 would give 1.24.
    {"exchange rounds with the 0.001 rule",
     "100",
     kOddRate,
     "10",
     {{"Pesos", "10.0000"}, {"Exchange", "1.2300"}},
     "11.23",
     "88.77",
     "0",
     "2",
     "",
     "$88.77"},
    {"fixed amount below the balance taken whole",
     "40",
     kGift,
     "",
     {{"Gift Cert", "25.0000"}},
     "25",
     "15",
     "0",
     "2",
     "",
     "$15.00"},
    {"fixed amount over the balance capped without change mode 1",
     "10",
     kGift,
     "",
     {{"Gift Cert", "10.0000"}},
     "10",
     "0",
     "0",
     "4",
     "",
     ""},
    {"fixed amount over the balance taken whole with change mode 1",
     "10",
     kFixedChange,
     "",
     {{"Voucher", "25.0000"}, {"Cash", "-15.0000"}},
     "10",
     "0",
     "0",
     "4",
     "$15.00",
     ""},
    {"as-is fixed amount over the balance gives change",
     "3",
     kCoupon,
     "",
     {{"Coupon", "5.0000"}},
     "5",
     "0",
     "2",
     "4",
     "$2.00",
     ""},
    {"refund: typed amount made negative",
     "-20",
     kCash,
     "5",
     {{"Cash", "-5.0000"}},
     "-5",
     "-15",
     "0",
     "2",
     "",
     "-$15.00"},
    {"refund: empty entry pays the whole refund",
     "-20",
     kCash,
     "",
     {{"Cash", "-20.0000"}},
     "-20",
     "0",
     "0",
     "4",
     "",
     ""},
    {"refund: as-is fixed amount negated",
     "-20",
     kCoupon,
     "",
     {{"Coupon", "-5.0000"}},
     "-5",
     "-15",
     "0",
     "2",
     "",
     "-$15.00"},
    {"refund: more than the refund is change",
     "-20",
     kCash,
     "25",
     {{"Cash", "-25.0000"}},
     "-25",
     "0",
     "-5",
     "4",
     "-$5.00",
     ""},
    {"largest accepted amount",
     "200000",
     kCash,
     "100000",
     {{"Cash", "100000.0000"}},
     "100000",
     "100000",
     "0",
     "2",
     "",
     "$100,000.00"},
};

TEST_F(TendersTest, OneTenderKey) {
    for (const TenderCase& c : kTenderCases) {
        SCOPED_TRACE(c.name);
        // The sale is reset for each case so tenders and flags from the previous case do not leak
        // in.
        TestSale() = SaleState{};
        OpenPage(c.total);
        Press(c.key, c.entry);
        std::vector<Tender> expected;
        for (const auto& [d, a] : c.tenders) expected.push_back({d, a});
        EXPECT_EQ(Tenders(), expected);
        EXPECT_EQ(Amt(TestSale().paid), Amt(M(c.paid)));
        EXPECT_EQ(Amt(TestSale().balanceDue), Amt(M(c.balance)));
        EXPECT_EQ(Amt(TestSale().change), Amt(M(c.change)));
        EXPECT_EQ(TestSale().invoiceStatus, c.status);
        EXPECT_EQ(screen.Text(AmountRow(10)), c.changeRow);
        EXPECT_EQ(screen.Text(AmountRow(11)), c.balanceRow);
        // The check type asks for a reference on the message line instead.
        EXPECT_EQ(screen.Text(kMessageLine), c.key == kCheck ? Msg(Message::EnterPaymentReferenceInformation)
                                             : *c.changeRow  ? Msg(Message::Change) + " " + c.changeRow
                                                             : "");
        EXPECT_EQ(screen.Text(kEntryBox), "");
        // The refund flag follows only the sign of the total.
        EXPECT_EQ(TestSale().refund, M(c.total) < Money());
        // The tender rows of the totals panel.
        for (int i = 1; i <= 3; ++i) {
            const bool held = i <= static_cast<int>(expected.size());
            EXPECT_EQ(screen.Text(TitleRow(i + 6)),
                      held ? expected[static_cast<std::size_t>(i - 1)].description + " " : "");
            EXPECT_EQ(screen.Text(AmountRow(i + 6)),
                      held ? M(expected[static_cast<std::size_t>(i - 1)].amount.c_str()).Format("$###,##0.00") : "");
        }
        // Total is offered once the sale is paid in full; a refund takes it
        // on any tender.
        EXPECT_EQ(screen.Enabled(ControlId{Control::mTotalRegister, 0}),
                  std::string(c.balance) == "0" || M(c.total) < Money());
        // Every case in the table reaches the customer-total call, whether or not the sale is
        // settled.
        EXPECT_TRUE(keys.Called("Customer_Total"));
    }
}

// 57.30 less a check of 20 leaves 37.30; the fixed 25 gift leaves 12.30; cash 20 overpays, so paid
// is 65 and change is 7.70.
TEST_F(TendersTest, TendersAddUpAcrossKeys) {
    OpenPage("57.30");
    Press(kCheck, "20");
    Press(kGift, "");  // fixed 25 below the balance of 37.30
    Press(kCash, "20");
    EXPECT_EQ(Tenders(), (std::vector<Tender>{{"Check", "20.0000"}, {"Gift Cert", "25.0000"}, {"Cash", "20.0000"}}));
    EXPECT_EQ(Amt(TestSale().paid), "65.0000");
    EXPECT_EQ(Amt(TestSale().change), "7.7000");
    EXPECT_EQ(Amt(TestSale().balanceDue), "0.0000");
    EXPECT_EQ(TestSale().invoiceStatus, "4");
    EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::Change) + " $7.70");
}

// 100000 is the largest accepted tender, so one cent more is refused: nothing is posted, the entry
// is cleared and the balance stays whole.
TEST_F(TendersTest, AmountAboveTheLimitIsRefused) {
    OpenPage("200000");
    Press(kCash, "100000.01");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::InvalidEntry));
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(Amt(TestSale().balanceDue), "200000.0000");
}

// A tender is read by the same plain-amount rule as every other typed
// amount: a text that is not one plain number is refused, nothing tendered.
TEST_F(TendersTest, TypedTenderThatIsNoPlainAmountIsRefused) {
    // Each text here is refused with InvalidEntry, leaving no payment, no tender row and the full
    // balance.
    for (const char* typed : {"5..0", "5,00", "1e3", "$5", "5.0.0", "12abc", "--5", ".", "5 0", "+-5"}) {
        SCOPED_TRACE(typed);
        TestSale() = SaleState{};
        OpenPage("20");
        // The message line is blanked first, so the InvalidEntry checked below can only have come
        // from this press.
        screen.SetText(kMessageLine, "");
        Press(kCash, typed);
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_EQ(Tenders(), std::vector<Tender>{});
        EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::InvalidEntry));
        EXPECT_EQ(screen.Text(kEntryBox), "");
        EXPECT_EQ(Amt(TestSale().paid), "0.0000");
        EXPECT_EQ(Amt(TestSale().balanceDue), "20.0000");
        EXPECT_EQ(screen.Text(AmountRow(7)), "");
    }
    // The same rule takes a plain amount with blanks around it.
    for (const auto& [typed, taken] :
         {std::pair{" 5 ", "5.0000"}, std::pair{"5.", "5.0000"}, std::pair{".5", "0.5000"}}) {
        SCOPED_TRACE(typed);
        TestSale() = SaleState{};
        OpenPage("20");
        Press(kCash, typed);
        EXPECT_EQ(Tenders(), (std::vector<Tender>{{"Cash", taken}}));
    }
}

// Once the balance is settled, a further tender key neither posts anything nor calls any service.
TEST_F(TendersTest, SettledSaleIgnoresTenderKeys) {
    OpenPage("10");
    Press(kCash, "");
    // Clearing the recorder lets the check below prove that the second press called nothing, not
    // even the customer total.
    keys.calls.clear();
    Press(kCash, "5");
    EXPECT_EQ(Tenders(), (std::vector<Tender>{{"Cash", "10.0000"}}));
    EXPECT_TRUE(keys.calls.empty());
}

TEST_F(TendersTest, ModesWithoutTendersOnlyClearTheEntry) {
    for (const auto& [mode, kind] :
         std::vector<std::pair<RegisterMode, const char*>>{{RegisterMode::OrderEntry, "2"},
                                                           {RegisterMode::PurchaseOrder, ""},
                                                           {RegisterMode::Purchase, ""},
                                                           {RegisterMode::Adjustment, ""},
                                                           {RegisterMode::ReceivePO, ""},
                                                           {RegisterMode::NewPurchaseOrder, ""},
                                                           {RegisterMode::PackOrder, ""}}) {
        SCOPED_TRACE(RegisterMode_Name(mode));
        TestSale() = SaleState{};
        OpenPage("10");
        // The mode is changed only after the page opened as a sale, so just the key press sees a
        // mode that takes no tenders.
        TestSale().mode = mode;
        TestSale().orderKind = kind;
        Press(kCash, "5");
        EXPECT_EQ(TestSale().paymentCount, 0);
        EXPECT_EQ(screen.Text(kEntryBox), "");
    }
}

// When the receipt area shows the grid, a tender key switches it back to totals and empties the
// list, including the earlier 4. The 3 typed with it is not taken.
TEST_F(TendersTest, KeyWithoutTheSummaryShowsItAndEmptiesTheList) {
    OpenPage("10");
    Press(kCash, "4");
    gReg.gReceiptAreaContent = ReceiptAreaContent::Grid;
    Press(kCash, "3");
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Totals);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(Amt(TestSale().balanceDue), "10.0000");
    EXPECT_EQ(screen.Text(AmountRow(7)), "");
}

// The list holds three tenders. A fourth key does not add a line; it empties the list and resets
// the balance to 100 and the status to "1".
TEST_F(TendersTest, FourthTenderKeyStartsTheListAgain) {
    OpenPage("100");
    Press(kCash, "10");
    Press(kCash, "10");
    Press(kCash, "10");
    ASSERT_EQ(TestSale().paymentCount, 3);
    Press(kCash, "10");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_EQ(TestSale().payments[1].amount, Money());
    EXPECT_EQ(Amt(TestSale().balanceDue), "100.0000");
    EXPECT_EQ(screen.Text(AmountRow(7)), "");
    EXPECT_EQ(TestSale().invoiceStatus, "1");

    // With a card posted in the sale the list stays.
    Press(kCash, "10");
    Press(kCash, "10");
    Press(kCash, "10");
    // With a card in the sale, the fourth tender is refused but the three already posted stay,
    // leaving 30 paid.
    TestSale().cardInSale = true;
    Press(kCash, "10");
    EXPECT_EQ(TestSale().paymentCount, 3);
    EXPECT_EQ(Amt(TestSale().paid), "30.0000");
}

// An exchange tender needs room for its tender, exchange and change lines within the three slots.
// When they do not fit, the whole list is emptied and tenderLinesAdded is left false.
TEST_F(TendersTest, ExchangeNeedingAFourthLineEmptiesTheList) {
    OpenPage("100");
    Press(kCash, "10");
    Press(kForeign, "100");  // tender 2, exchange 3, change would be 4
    EXPECT_EQ(TestSale().paymentCount, 0);
    Press(kCash, "10");
    Press(kCash, "10");
    Press(kForeign, "10");  // tender 3, no room for its exchange line
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(TestSale().tenderLinesAdded);
}

// A tender that is not taken leaves the rows showing the tenders before it.
TEST_F(TendersTest, ExchangeThatCannotBeTakenLeavesTheEarlierTenders) {
    // Joins each tender row's title, which ends in a blank, with its amount, giving "Cash $10.00",
    // then adds the balance row.
    auto rows = [&] {
        std::vector<std::string> out;
        for (int row = 7; row <= 9; ++row) out.push_back(screen.Text(TitleRow(row)) + screen.Text(AmountRow(row)));
        out.push_back(screen.Text(AmountRow(11)));
        return out;
    };
    // A rate that takes the amount out of the currency's range.
    SetType(9, "Gold", "", "AU", "1", "0", "", 1e300, "EX", "CA");
    OpenPage("100");
    Press(kCash, "10");
    Press(9, "50");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Cash $10.00", "", "", "$90.00"}));

    // With a card posted the list is not emptied for want of room: the
    // tender stays without its exchange line.
    TestSale() = SaleState{};
    OpenPage("100");
    Press(kCash, "10");
    Press(kCash, "10");
    // With a card posted, US 10 takes the third row without its exchange line, so the balance is
    // 100 - 30 = 70.
    TestSale().cardInSale = true;
    Press(kForeign, "10");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Cash $10.00", "Cash $10.00", "US Dollars $10.00", "$70.00"}));
}

// Key 24 takes off only the newest tender, here the Check, and blanks its row.
TEST_F(TendersTest, Key24RemovesTenders) {
    OpenPage("100");
    Press(kCash, "10");
    Press(kCheck, "20");
    Press(24);
    EXPECT_EQ(Tenders(), (std::vector<Tender>{{"Cash", "10.0000"}}));
    EXPECT_EQ(Amt(TestSale().balanceDue), "90.0000");
    EXPECT_EQ(screen.Text(AmountRow(8)), "");

    // After an automatic exchange line the whole list goes.
    Press(kForeign, "50");
    ASSERT_EQ(TestSale().paymentCount, 3);
    Press(24);
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_FALSE(TestSale().tenderLinesAdded);
    EXPECT_EQ(Amt(TestSale().balanceDue), "100.0000");

    // A card tender is not removed, nor anything while a card is in the sale.
    Press(kCash, "10");
    // A swiped entry kind marks the tender as a card, which key 24 leaves in place.
    TestSale().payments[1].entryKind = CardEntry::Swiped;
    Press(24);
    EXPECT_EQ(TestSale().paymentCount, 1);
    // The entry kind is restored, so only the card-in-sale flag blocks the removal that follows.
    TestSale().payments[1].entryKind = CardEntry::None;
    TestSale().cardInSale = true;
    Press(24);
    EXPECT_EQ(TestSale().paymentCount, 1);
}

// With the terminal back end, the card key opens the amount prompt and sets gCardAmountPending
// instead of posting a tender.
TEST_F(TendersTest, TerminalCardGoesToTheCardDialogue) {
    gSettings.gCardBackend = CardBackend::Terminal;
    gSettings.gCardEnabled = true;
    OpenPage("30");
    Press(kTerminalCard, "");
    EXPECT_EQ(TestSale().paymentCount, 0);
    EXPECT_TRUE(keys.Called("Credit_Card_PromptAmount"));
    EXPECT_FALSE(keys.Called("Credit_Card_Display_Response(9)"));
    EXPECT_TRUE(gReg.gCardAmountPending);

    // The dialogue posts the approved card through the same key.
    gReg.gCardAmountPending = false;
    // While gCardPosting is set, the same key posts the entry as a card tender of type "2" and
    // clears the flag.
    gTender.gCardPosting = true;
    Press(kTerminalCard, "30");
    EXPECT_FALSE(gTender.gCardPosting);
    EXPECT_EQ(Tenders(), (std::vector<Tender>{{"Card", "30.0000"}}));
    EXPECT_EQ(TestSale().payments[1].type, "2");

    // A second card in the sale is refused.
    TestSale() = SaleState{};
    OpenPage("30");
    TestSale().cardInSale = true;
    Press(kTerminalCard, "");
    // With a card already in the sale, the key answers with response status 9 and opens no prompt.
    EXPECT_TRUE(keys.Called("Credit_Card_Display_Response(9)"));
    EXPECT_FALSE(keys.Called("Credit_Card_PromptAmount"));
    EXPECT_EQ(TestSale().paymentCount, 0);
}

TEST_F(TendersTest, KeyedCardKeyStartsTheCardDialogue) {
    gSettings.gCardEnabled = true;
    OpenPage("30");
    // Key 23 opens the card-number prompt and clears whatever was typed, without posting a tender.
    Press(23, "123");
    EXPECT_TRUE(keys.Called("Credit_Card_PromptCardNumber"));
    EXPECT_EQ(screen.Text(kEntryBox), "");
    EXPECT_EQ(TestSale().paymentCount, 0);

    keys.calls.clear();
    TestSale().cardInSale = true;
    Press(23);
    EXPECT_TRUE(keys.Called("Credit_Card_Display_Response(9)"));
    EXPECT_FALSE(keys.Called("Credit_Card_PromptCardNumber"));
}

// The check's reference prompt opens question 8. Payment_SetReference then writes to the newest
// tender, payments[2], and leaves the earlier cash line untouched.
TEST_F(TendersTest, ReferenceIsAskedAndKeptOnTheNewestTender) {
    OpenPage("50");
    Press(kCash, "10");
    Press(kCheck, "15");
    EXPECT_EQ(gReg.gPromptLine, 8);
    EXPECT_TRUE(keys.Called("PromptInCIA_Show(8)"));
    EXPECT_EQ(screen.Text(kMessageLine), Msg(Message::EnterPaymentReferenceInformation));
    Payment_SetReference(TestSale(), "CHK 1041");
    EXPECT_EQ(TestSale().payments[2].reference, "CHK 1041");
    EXPECT_EQ(TestSale().payments[1].reference, "");
}

TEST_F(TendersTest, PaymentListFromTheTypes) {
    const TenderState& t = gTender;
    // 8 types, one exchange code shared by two types, and the credit entry.
    ASSERT_EQ(t.gPaymentListCount, 10);
    // Entries follow the type slots. Each type's exchange code is inserted after it the first time
    // that code appears, so EX follows US but is not repeated after MX. The credit entry "24"
    // closes the list, and slot 0 is unused.
    const std::vector<std::string> codes{"", "CA", "CK", "US", "EX", "GC", "CP", "2", "MX", "VO", "24"};
    for (int j = 1; j <= 10; ++j)
        EXPECT_EQ(t.gPaymentListCode[static_cast<std::size_t>(j)], codes[static_cast<std::size_t>(j)]) << j;
    EXPECT_EQ(t.gPaymentListName[3], "US Dollars");
    EXPECT_EQ(t.gPaymentListName[4], Msg(Message::Exchange));
    EXPECT_EQ(t.gPaymentListName[10], Msg(Message::SalesOnCredit));
    // Only the Cash type was configured with Active "1"; the check and the exchange entry are off.
    EXPECT_TRUE(t.gPaymentListDrawer[1]);
    EXPECT_FALSE(t.gPaymentListDrawer[2]);
    EXPECT_FALSE(t.gPaymentListDrawer[4]);
}

// 23 types with their own exchange codes would need 46 entries. The list stops at 23: T1, X1 up to
// T11, X11 fill entries 1 to 22, and the credit entry "24" takes 23.
TEST_F(TendersTest, PaymentListStopsAt23Entries) {
    for (int i = 1; i <= 23; ++i) {
        const std::string code = "T" + std::to_string(i), exchange = "X" + std::to_string(i);
        SetType(i, "Type", "", code.c_str(), "1", "0", "", 0, exchange.c_str());
    }
    Payment_Setup();
    const TenderState& t = gTender;
    EXPECT_EQ(t.gPaymentListCount, 23);
    EXPECT_EQ(t.gPaymentListCode[22], "X11");
    EXPECT_EQ(t.gPaymentListCode[23], "24");
    EXPECT_EQ(t.gPaymentListName[23], Msg(Message::SalesOnCredit));
}

// Codes that read as numbers match numerically, so "7" finds card type "07" and "24.0" finds the
// credit entry. Letter codes match exactly and with case, so "ca" finds nothing. No match
// overwrites the old description with "".
TEST_F(TendersTest, DescriptionMatchesCodesNumerically) {
    SetType(9, "House", "Account", "07");
    Payment_Setup();
    struct Case {
        const char* type;
        std::string description;
    };
    const Case cases[] = {{"7", "House Account"},
                          {"24", Msg(Message::SalesOnCredit)},
                          {"24.0", Msg(Message::SalesOnCredit)},
                          {"CA", "Cash"},
                          {"ca", ""},
                          {"ZZ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // One tender at index 1 is enough, since the description is looked up from that tender's
        // type.
        TestSale().paymentCount = 1;
        TestSale().payments[1].type = c.type;
        TestSale().payments[1].description = "old";
        Payment_GetDescription(TestSale());
        EXPECT_EQ(TestSale().payments[1].description, c.description);
    }
}

// Captions join Name1 and Name2 with CRLF. Key 12 has no type, so its old caption is cleared and
// it is disabled, yet it still takes the payment key colour. Key 24 is always enabled.
TEST_F(TendersTest, PaymentButtonsShowTheTypes) {
    gSettings.gPaymentKeyColour = "255";
    screen.SetCaption(SoftKey(12), "left over");
    screen.SetEnabled(SoftKey(12), true);
    PaymentButtons_Show();
    EXPECT_EQ(screen.Caption(SoftKey(kForeign)), "US\r\nDollars");
    EXPECT_TRUE(screen.Enabled(SoftKey(kForeign)));
    EXPECT_EQ(screen.Caption(SoftKey(12)), "");
    EXPECT_FALSE(screen.Enabled(SoftKey(12)));
    EXPECT_TRUE(screen.Enabled(SoftKey(24)));
    EXPECT_EQ(screen.State(SoftKey(12)).backColour, 255u);
    EXPECT_EQ(screen.State(SoftKey(kCash)).font.size, 11);
}

struct StatusCase {
    const char* total;
    const char* paid;
    const char* status;
};

// The status depends on paid measured in the direction of the total's sign, so -11 paid on a -10
// total is "4" like an overpayment. A zero total counts as paid.
TEST_F(TendersTest, InvoiceStatus) {
    const StatusCase cases[] = {{"10", "10", "4"}, {"10", "12", "4"},   {"10", "0", "1"},
                                {"10", "3", "2"},  {"-10", "-10", "4"}, {"-10", "-11", "4"},
                                {"-10", "0", "1"}, {"-10", "-3", "2"},  {"0", "0", "4"}};
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " / " + c.paid);
        TestSale().total = M(c.total);
        TestSale().paid = M(c.paid);
        Invoice_Status(TestSale());
        EXPECT_EQ(TestSale().invoiceStatus, c.status);
    }
}

}  // namespace
}  // namespace tarvo
