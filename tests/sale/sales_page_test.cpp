// The Sales page's keys pressed as the cashier presses them: text typed in
// the entry box, then the soft key of page 13 (mDept_Click), with the sale
// engine's own totals and the recording stand-ins for everything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "register/key_fixture.h"
#include "register/register_keys.h"
#include "register_mode_print.h"
#include "sale/sale_shown.h"
#include "sale/sale_state.h"
#include "sale/sales_page.h"
#include "sale/totals.h"
#include "screen/receipt_grid.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Money is compared by its two-decimal text, so a value kept with more places, such as the manual
// price 7.255, is checked against Price instead of through Cents.
std::string Cents(Money m) { return m.Format("0.00"); }
// The parse result is taken without a check, so this is only given prices written out in the
// tests.
Money Price(const char* text) { return *Money::Parse(text); }

// Each test starts logged in, in sales mode, on the Sales key page, with the register's services
// set to the fixture's RecordingKeys.
class SalesPageTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        // Calls the register makes through its services reach the fixture's page object and not
        // anything outside the test.
        Reg().services = &page;
        LoggedIn();
        // Mode and key page are set after LoggedIn, so these values win over whatever LoggedIn
        // leaves behind.
        TestSale().mode = RegisterMode::Sales;
        gReg.gKeyPage = KeyPage::Sales;
    }

    // `typed` in the entry box, then Sales page key `key`.
    void Press(int key, const std::string& typed = "") {
        // The entry box is filled before the click because the key reads it when pressed. With the
        // default empty text the key sees no entry, which several keys answer with "Invalid
        // Entry".
        Type(typed);
        mDept_Click(CurrentSale(), key);
    }

    // A line straight into the sale, then the totals.
    void Line(const std::string& key, double quantity, const char* price, const std::string& taxFlags = "   ",
              double units = 1) {
        // Builds a line by hand instead of going through a product key, so the tests control
        // quantity, price, units and tax flags exactly.
        SaleState& s = TestSale();
        const int n = ++s.itemCount;
        s.lines[n].key = key;
        // Product is set to the same text as the key. A key missing from the loaded catalogue,
        // such as "GONE", then finds no product.
        s.lines[n].product = key;
        s.lines[n].description = "Item " + key;
        s.lines[n].quantity = quantity;
        // List and unit price start equal. The discount tests rely on this to show that only the
        // unit price moves.
        s.lines[n].listPrice = Price(price);
        s.lines[n].unitPrice = Price(price);
        s.lines[n].priceUnits = units;
        s.lines[n].taxFlags = taxFlags;
        ASSERT_TRUE(Totals_Update(CurrentSale()));
    }

    void Manager(const std::string& number, const std::string& code, const std::string& rights) {
        // Rights are read by position in the string. "10" grants only the first right and "01"
        // only the second.
        gData.ManagerTable.push_back(ManagerRow{number, code, "Manager " + number, rights});
        // The count is the table size less one, so it follows the index of the newest row as
        // managers are added.
        gData.gManagerCount = static_cast<std::int32_t>(gData.ManagerTable.size() - 1);
    }

    // Products (key, category, price) loaded from a received product file.
    void Catalogue(const std::vector<std::vector<std::string>>& items) {
        // Each product becomes one fixed-width record of 273 characters. The key goes at columns 1
        // and 12, the category at 34, the description at 60 and the price at 100.
        std::vector<std::string> lines;
        for (const auto& i : items)
            lines.push_back(Fixed(273, {{1, i[0]}, {12, i[0]}, {34, i[1]}, {60, "Item"}, {100, i[2]}}));
        // The records are written to the terminal's product file with CR-LF endings and parsed
        // from there, so the sale finds products the same way it would after a real file is
        // received.
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(lines));
        Parse_FileProduct();
        // Every record must parse, otherwise the discount test would be checking against a shorter
        // catalogue.
        ASSERT_EQ(gData.gProductCount, static_cast<std::int32_t>(items.size()));
    }

    RecordingKeys page;  // page 13's keys are the Sales page's own
};

// ---- key 1: case letter ----------------------------------------------------------------------

TEST_F(SalesPageTest, CaseKeyOffersTheLabelledLettersInTurnThenCancels) {
    // Labels map to letters a to d by position. The presses step a, b, then meet the empty label
    // for c and cancel, and the next press starts again at a.
    gSettings.gCaseLabel = {"Case of 6", "Case of 12", "", "Crate"};  // "c" has no label
    const std::vector<std::pair<std::string, std::string>> presses{
        {"a", "Case Selection: Case of 6"},
        {"b", "Case Selection: Case of 12"},
        {"", "Case Selection Cancelled"},  // no "c": cancelled, even though "d" has a label
        {"a", "Case Selection: Case of 6"},
    };
    // Each press advances from the letter the previous press left, so the order of the table
    // matters.
    for (const auto& [letter, message] : presses) {
        Press(1);
        EXPECT_EQ(TestSale().caseLetter, letter);
        EXPECT_EQ(MessageLine(), message);
    }
    // Starting from d, the last letter, the next press cancels rather than wrapping round to a.
    TestSale().caseLetter = "d";
    Press(1);
    EXPECT_EQ(TestSale().caseLetter, "");

    // With no label at all, the first press cancels at once.
    gSettings.gCaseLabel = {"", "", "", ""};
    Press(1);
    EXPECT_EQ(TestSale().caseLetter, "");
    EXPECT_EQ(MessageLine(), "Case Selection Cancelled");
}

// ---- key 3: tax rate by digit ------------------------------------------------------------------

TEST_F(SalesPageTest, TaxRateKeyAppliesTheRowOfTheTypedDigit) {
    // Rates are indexed 1 to 3 by tax number, and the line's "ttt" flags make it liable to all
    // three.
    TestSale().taxRate = {0, 5, 8, 2};
    Line("A", 1, "10.00", "ttt");
    auto& table = gSettings.TaxChoiceTable;
    // Fields as used below: client code, which tax's rate to set, the new rate, and the status
    // digit. "000" leaves the client untouched.
    table[3] = TaxChoice{"000", 2, 7.5, "4"};
    table[8] = TaxChoice{"000", 1, 6, "x"};   // status character outside 0-7
    table[5] = TaxChoice{"000", 0, 99, "7"};  // no rate change
    table[6] = TaxChoice{"000", 4, 3, "1"};   // kind not 0-3

    // Row 3 sets tax 2 to 7.5 and status 4 (TTN). Tax 2 is 10.00 x 7.5% = 0.75, and tax 3 is 0.00
    // because status 4 exempts it.
    Press(3, "3");
    EXPECT_EQ(TestSale().taxRate[2], 7.5);
    EXPECT_EQ(TestSale().taxStatus, 4);
    EXPECT_FALSE(TestSale().taxExempt[1]);
    EXPECT_FALSE(TestSale().taxExempt[2]);
    EXPECT_TRUE(TestSale().taxExempt[3]);
    EXPECT_EQ(MessageLine(), "Tax Status: TTN");
    EXPECT_EQ(Cents(TestSale().tax2), "0.75");  // the totals ran with the new rate
    EXPECT_EQ(Cents(TestSale().tax3), "0.00");
    EXPECT_EQ(TestSale().clientName, "");  // no client attached
    EXPECT_EQ(Entry(), "");

    // 8.5 rounds to the even digit 8: the rate is applied, the status is not.
    Press(3, "8.5");
    // The rate from row 8 is applied: 10.00 x 6% = 0.60. The status stays 4 because "x" is not a
    // digit 0 to 7.
    EXPECT_EQ(TestSale().taxRate[1], 6);
    EXPECT_EQ(TestSale().taxStatus, 4);
    EXPECT_EQ(Cents(TestSale().tax1), "0.60");

    // Row 5's kind 0 leaves every rate as it was; only the status changes, to 7 (TNN).
    Press(3, "5");
    EXPECT_EQ(TestSale().taxStatus, 7);
    EXPECT_EQ(MessageLine(), "Tax Status: TNN");
    EXPECT_EQ(TestSale().taxRate[1], 6);

    // These entries fail in different ways. They are empty, round to 10 or -1, point at row 6 with
    // kind 4, or point at row 0, which holds kind 10. Each must leave rate and status alone.
    for (const char* typed : {"", "9.6", "-1", "6", "0"}) {  // row 0 was never filled (kind 10)
        SCOPED_TRACE(typed);
        // The message line is cleared first so that "Invalid Entry" left from an earlier pass
        // cannot satisfy the check.
        screen.SetText(kMessageLine, "");
        Press(3, typed);
        EXPECT_EQ(MessageLine(), "Invalid Entry");
        EXPECT_EQ(TestSale().taxStatus, 7);
        EXPECT_EQ(TestSale().taxRate[1], 6);
    }
}

TEST_F(SalesPageTest, TaxRateRowWithAClientCodeRunsTheClientKeyWithIt) {
    // A client file holding client number 1001.
    dir.Write("Files/" + std::string(kTerminal) + ".CLI",
              CrLf({Fixed(210,
                          {{1, "C1001"}, {11, "0"}, {12, "1001"}, {20, "Exempt Buyer"}, {205, "0"}, {210, "1"}})}));
    // The client comes from a parsed client file, so the client key finds record 1 by number the
    // way it would in a sale.
    Parse_FileClient();
    ASSERT_EQ(gData.gClientCount, 1);
    // Row 2 names client 1001, changes no rate and sets status 1. Pressing it both attaches the
    // client and gives NNN.
    gSettings.TaxChoiceTable[2] = TaxChoice{"1001", 0, 0, "1"};
    Line("A", 1, "10.00");
    Press(3, "2");
    // The client key attached client 1001 to the sale.
    EXPECT_EQ(gData.gClientRecNo, 1);
    EXPECT_EQ(TestSale().clientNumber, "1001");
    EXPECT_EQ(TestSale().clientName, "Exempt Buyer");
    EXPECT_EQ(TestSale().taxStatus, 1);
    EXPECT_EQ(MessageLine(), "Tax Status: NNN");
}

// ---- key 4: tax exempt ---------------------------------------------------------------------------

TEST_F(SalesPageTest, TaxExemptKeyStepsThroughTheEightStatuses) {
    // Starting from status 0, each press shows the next status: 1 is NNN, on through 7 (TNN), then
    // 0 (TTT). After eight presses the status is back at 0.
    const std::vector<std::string> letters{"NNN", "NTT", "TNT", "TTN", "NNT", "NTN", "TNN", "TTT"};
    for (const std::string& expected : letters) {
        Press(4);
        EXPECT_EQ(MessageLine(), "Tax Status: " + expected);
    }
    EXPECT_EQ(TestSale().taxStatus, 0);

    // From 7 the key wraps to 0, which shows TTT.
    TestSale().taxStatus = 7;
    Press(4);
    EXPECT_EQ(TestSale().taxStatus, 0);
    EXPECT_EQ(MessageLine(), "Tax Status: TTT");
}

TEST_F(SalesPageTest, TaxExemptKeyWithTheManagerCheckNeedsRightTwo) {
    // With the check on, the entry must be a manager code whose rights include the second
    // position. The status only advances, from 0 to 1, when all of that holds.
    gSettings.gTaxExemptCheck = true;
    // Manager 1 is known but lacks the second right, so code 111 gives "Manager Not Allowed
    // Access" rather than an invalid code.
    Manager("00000001", "111", "10");
    Manager("00000002", "222", "01");
    const struct {
        const char* typed;
        const char* message;
        int status;
    } cases[] = {
        {"", "Manager Authorization Required", 0},
        {"999", "Invalid Manager Authorization Code", 0},
        {"111", "Manager Not Allowed Access", 0},
        {"222", "Tax Status: NNN", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Press(4, c.typed);
        EXPECT_EQ(MessageLine(), c.message);
        EXPECT_EQ(TestSale().taxStatus, c.status);
    }
}

// ---- keys 6 and 7: note and reference ---------------------------------------------------------

TEST_F(SalesPageTest, ItemReferenceNotesTheLastLineWhateverIsHighlighted) {
    Line("A", 1, "1.00");
    Line("B", 1, "2.00");
    Reg().receipt.selectedLine = 1;
    // The comma and ampersand each become a space, so "gift, wrap & bow" becomes "gift  wrap
    // bow" with every character position kept.
    Press(6, "gift, wrap & bow");
    EXPECT_EQ(TestSale().lines[2].note, "gift  wrap   bow");
    EXPECT_TRUE(TestSale().lines[2].hasNote);
    EXPECT_EQ(TestSale().lines[1].note, "");
    EXPECT_FALSE(TestSale().lines[1].hasNote);

    Press(6, "");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    // With no lines in the sale there is nothing to attach a note to, so even a typed note is
    // refused.
    TestSale().itemCount = 0;
    Press(6, "note");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
}

TEST_F(SalesPageTest, TransactionReferenceBecomesTheSaleReference) {
    // The apostrophe is replaced by a space in both the stored reference and the message.
    Press(7, "PO 4471'B");
    EXPECT_EQ(TestSale().saleReference, "PO 4471 B");
    EXPECT_EQ(MessageLine(), "Reference = PO 4471 B");
    Press(7, "");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    // An empty entry is refused and keeps the reference set before.
    EXPECT_EQ(TestSale().saleReference, "PO 4471 B");
}

// ---- key 9: 20 percent off the merchandise ------------------------------------------------------

TEST_F(SalesPageTest, MerchandiseDiscountLeavesCategory1080AndMissingProductsAlone) {
    // P1 is in category 1080, which the key skips. P2 is discounted. P3 has an empty category and
    // is still discounted.
    Catalogue({{"P1", "1080", "10.00"}, {"P2", "2000", "10.00"}, {"P3", "", "3.33"}});
    Line("P1", 1, "10.00");
    Line("P2", 2, "10.00");
    // "GONE" is not in the catalogue, so its line keeps 5.00 untouched.
    Line("GONE", 1, "5.00");
    Line("P3", 1, "3.33");
    // P2 becomes 10.00 x 0.8 = 8.00, giving an extension of 16.00 at quantity 2. The subtotal is
    // 10.00 + 16.00 + 5.00 + 2.66 = 33.66.
    Press(9);
    const SaleState& s = TestSale();
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "10.00");
    EXPECT_FALSE(s.lines[1].hasNote);
    EXPECT_EQ(Cents(s.lines[2].unitPrice), "8.00");
    EXPECT_EQ(Cents(s.lines[2].extension), "16.00");
    // The note records the rate and the price before this discount, with trailing zeros dropped.
    EXPECT_EQ(s.lines[2].note, "Dsct%:20 ($10)");
    EXPECT_TRUE(s.lines[2].hasNote);
    EXPECT_EQ(Cents(s.lines[3].unitPrice), "5.00");
    EXPECT_EQ(Cents(s.lines[4].unitPrice), "2.66");  // 2.664: up only from the half cent
    EXPECT_EQ(s.lines[4].note, "Dsct%:20 ($3.33)");
    EXPECT_EQ(Cents(s.subtotal), "33.66");
    EXPECT_EQ(MessageLine(), "Discount %:  20");
    EXPECT_EQ(Entry(), "");

    // Again from the discounted prices: 64 percent of the first price.
    Press(9);
    // 8.00 x 0.8 = 6.40. The note is replaced and now shows $8, the price this press started from.
    EXPECT_EQ(Cents(s.lines[2].unitPrice), "6.40");
    EXPECT_EQ(s.lines[2].note, "Dsct%:20 ($8)");

    // The key takes no entry; typed text is refused and prices stay as they are.
    Press(9, "5");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_EQ(Cents(s.lines[2].unitPrice), "6.40");
}

// ---- keys 13 and 14: one line's discount --------------------------------------------------------

TEST_F(SalesPageTest, LineDiscountsByAmountAndPercentage) {
    const struct {
        const char* name;
        int key;
        const char* typed;
        int selected;       // 0: none highlighted
        int line;           // the line expected to change, 0 none
        const char* price;  // its new unit price
        const char* note;
        const char* message;
    } cases[] = {
        {"amount above the highlighted price", 13, "5", 1, 0, "", "", ""},
        {"amount off the highlighted line", 13, "1.25", 1, 1, "2.75", "Discount $1.25 ($4)", "Discount $1.25"},
        {"amount off the last line", 13, "0.50", 0, 2, "2.00", "Discount $0.50 ($2.5)", "Discount $0.50"},
        {"negative amount on the last line raises it", 13, "-2", 0, 2, "4.50", "Discount $-2 ($2.5)", "Discount $-2"},
        {"negative amount on the highlighted line", 13, "-2", 1, 0, "", "", "Negative Price Is Disallowed"},
        {"percentage above 100", 14, "150", 1, 0, "", "", ""},
        {"100 percent", 14, "100", 1, 1, "0.00", "Dsct%:100 ($4)", "Discount %:  100"},
        {"percentage rounds up at the half cent", 14, "15", 0, 2, "2.13", "Dsct%:15 ($2.5)", "Discount %:  15"},
        {"negative percentage on the highlighted line", 14, "-5", 1, 0, "", "", "Negative Price Is Disallowed"},
        {"empty entry", 14, "", 0, 0, "", "", "Invalid Entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty sale, with A at 1 x 4.00 and B at 3 x 2.50, so no case
        // sees another's discount.
        TestSale() = SaleState{};
        // Worked cases: 1.25 off 4.00 is 2.75. 15% off 2.50 is 2.125, which rounds to 2.13. -2 on
        // the last line raises 2.50 to 4.50.
        Line("A", 1, "4.00");
        Line("B", 3, "2.50");
        Reg().receipt.selectedLine = c.selected;
        // The message is cleared so that the cases expecting no message prove the key wrote none.
        screen.SetText(kMessageLine, "");
        Press(c.key, c.typed);
        const SaleState& s = TestSale();
        EXPECT_EQ(MessageLine(), c.message);
        for (int i = 1; i <= 2; ++i) {
            if (i == c.line) {
                EXPECT_EQ(Cents(s.lines[i].unitPrice), c.price);
                EXPECT_EQ(s.lines[i].note, c.note);
                EXPECT_TRUE(s.lines[i].hasNote);
            } else {
                EXPECT_EQ(Cents(s.lines[i].unitPrice), i == 1 ? "4.00" : "2.50") << "line " << i;
                EXPECT_FALSE(s.lines[i].hasNote) << "line " << i;
            }
            // The list price is never touched by a discount.
            EXPECT_EQ(Cents(s.lines[i].listPrice), i == 1 ? "4.00" : "2.50");
        }
        if (c.line == 2) {
            // The extension must follow the new unit price times quantity 3, for example 2.00 x 3
            // = 6.00.
            EXPECT_EQ(Cents(s.lines[2].extension), Cents(Money::FromRaw(s.lines[2].unitPrice.Raw() * 3)));
        }
    }
}

TEST_F(SalesPageTest, ALineDiscountOnALongSaleShowsTheLastLine) {
    // Nine lines, so the receipt can be scrolled with topLine.
    for (int i = 1; i <= 9; ++i) Line("L" + std::to_string(i), 1, "1.00");
    Reg().receipt.topLine = 4;
    // An amount discount moves topLine to 9, the last line. The percentage key below leaves
    // topLine where it was.
    Press(13, "0.10");
    EXPECT_EQ(Reg().receipt.topLine, 9);

    Reg().receipt.topLine = 5;
    Press(14, "10");
    EXPECT_EQ(Reg().receipt.topLine, 5);
}

// ---- keys 15 and 16: sale discount -------------------------------------------------------------

TEST_F(SalesPageTest, SaleDiscountsByAmountAndPercentageOfTheSubtotal) {
    Line("A", 1, "33.33");
    const SaleState& s = TestSale();

    // 10% of 33.33 is 3.333, held as 3.33, so the total is 30.00. These lines carry no tax flags.
    Press(16, "10");
    EXPECT_EQ(Cents(s.saleDiscount), "3.33");
    EXPECT_EQ(Cents(s.total), "30.00");
    EXPECT_EQ(MessageLine(), "Discount Applied -$3.33");

    // Percentages above 100 are refused without a message, but the entry box is still cleared.
    Press(16, "150");
    EXPECT_EQ(Cents(s.saleDiscount), "3.33");
    EXPECT_EQ(Entry(), "");

    // 40.00 is more than the 33.33 subtotal, so the earlier discount stays.
    Press(15, "40");  // above the subtotal
    EXPECT_EQ(Cents(s.saleDiscount), "3.33");

    // 5.005 rounds up to 5.01, giving 33.33 - 5.01 = 28.32.
    Press(15, "5.005");
    EXPECT_EQ(Cents(s.saleDiscount), "5.01");
    EXPECT_EQ(Cents(s.total), "28.32");

    // A negative amount raises the total: 33.33 + 1.00 = 34.33.
    Press(15, "-1");  // a negative amount is taken
    EXPECT_EQ(Cents(s.saleDiscount), "-1.00");
    EXPECT_EQ(Cents(s.total), "34.33");

    Press(15, "");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    Press(16, "");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
    EXPECT_EQ(Cents(s.saleDiscount), "-1.00");
}

// ---- key 21: manual price ----------------------------------------------------------------------

TEST_F(SalesPageTest, ManualPriceOnTheHighlightedLineReplacesBothPrices) {
    Line("A", 2, "4.00");
    Line("B", 1, "1.00");
    Reg().receipt.selectedLine = 1;
    // The dollar sign and space are dropped and the comma is read as the decimal point, so the
    // entry gives 7.255.
    Press(21, "$ 7,255");
    const SaleState& s = TestSale();
    EXPECT_EQ(s.lines[1].unitPrice, Price("7.255"));  // not rounded
    EXPECT_EQ(s.lines[1].listPrice, Price("7.255"));
    // The extension is 2 x 7.255 = 14.51, and the subtotal adds B's 1.00. No manual price is left
    // pending because it was applied to the line.
    EXPECT_EQ(Cents(s.lines[1].extension), "14.51");
    EXPECT_EQ(Cents(s.subtotal), "15.51");
    EXPECT_FALSE(gData.gManualPrice);

    Reg().receipt.selectedLine = 1;
    // The selection is set again before the negative entry is refused, so the check does not
    // depend on whether the earlier press kept it.
    Press(21, "-3");
    EXPECT_EQ(MessageLine(), "Negative Price Is Disallowed");
    EXPECT_EQ(s.lines[1].unitPrice, Price("7.255"));
}

TEST_F(SalesPageTest, ManualPriceWithoutAHighlightedLineWaitsForTheNextProduct) {
    // With nothing highlighted, the price is held in gManualPrice and gManualPriceValue for the
    // next product rather than applied to any line.
    Press(21, "12,50");
    EXPECT_TRUE(gData.gManualPrice);
    EXPECT_EQ(gData.gManualPriceValue, Price("12.5"));
    EXPECT_EQ(MessageLine(), "Manual Price = 12.5");

    // A refused entry also clears a pending manual price, as does the empty entry below.
    Press(21, "-1");
    EXPECT_FALSE(gData.gManualPrice);
    EXPECT_EQ(MessageLine(), "Negative Price Is Disallowed");

    Press(21, "3");
    EXPECT_TRUE(gData.gManualPrice);
    Press(21, "");
    EXPECT_FALSE(gData.gManualPrice);
    EXPECT_EQ(MessageLine(), "Invalid Entry");
}

TEST_F(SalesPageTest, APriceTheTotalsCannotHoldLeavesTheSaleAsItWas) {
    // A large quantity lets a modest price overflow the totals. The key must then restore both
    // prices and the subtotal.
    Line("A", 20000, "1.00");
    Reg().receipt.selectedLine = 1;
    Press(21, "900000000000");  // 9e11 x 20000 leaves the currency range
    const SaleState& s = TestSale();
    EXPECT_EQ(Cents(s.lines[1].unitPrice), "1.00");
    EXPECT_EQ(Cents(s.lines[1].listPrice), "1.00");
    EXPECT_EQ(Cents(s.subtotal), "20000.00");
    EXPECT_EQ(MessageLine(), "Invalid Entry");
}

// A change the totals cannot hold is not made: the sale, its totals, the
// receipt and the total box stay as they were, and "Invalid Entry" says why.
TEST_F(SalesPageTest, AChangeTheTotalsCannotHoldLeavesSaleAndScreenAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> press;
        const char* subtotal;
    };
    // Subtotal 2 x 10.00 + 3.50 = 23.50. The "tt " flags make both lines liable to taxes 1 and 2
    // only.
    const auto twoLines = [this] {
        Line("A", 2, "10.00", "tt ");
        Line("B", 1, "3.50", "tt ");
    };
    // 93 lines whose subtotal is just inside the currency range: line 1 at
    // quantity 1 would take it outside at 99998 like the others.
    const auto nearTheLimit = [this] {
        Line("L1", 1, "99999999.00");
        for (int n = 2; n <= 93; ++n) Line("L" + std::to_string(n), 99998, "99999999.00");
    };
    const std::vector<Case> cases{
        // A negative sale discount raises the taxed base beyond the currency range.
        {"sale discount", twoLines, [this] { Press(15, "-900000000000000"); }, "23.50"},
        // Row 4 charges tax 1 at a rate whose tax leaves the range.
        {"tax rate row",
         [&] {
             // Row 4 sets tax 1 to a rate so large that the tax on 23.50 cannot be held.
             gSettings.TaxChoiceTable[4] = TaxChoice{"000", 1, 1e16, "0"};
             twoLines();
         },
         [this] { Press(3, "4"); }, "23.50"},
        // The next status charges tax 2, whose rate leaves the range.
        {"tax status",
         [&] {
             TestSale().taxRate[2] = 1e16;
             // Status 1 is applied before the lines, so the press moves to status 2 (NTT). That
             // taxes tax 2 at the huge rate.
             TaxStatus_Apply(TestSale(), 1);
             twoLines();
         },
         [this] { Press(4); }, "23.50"},
        // The Quantity key on the selected line 1.
        {"quantity of the selected line", nearTheLimit,
         [this] {
             Receipt_GetFocus(Reg().receipt, 1);
             Type("99998");
             BReg_Click(CurrentSale(), 3);
         },
         "919981690800183.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSale() = SaleState{};
        // Rates are reset after the fresh state so that every case's prepare starts from the same
        // known rates.
        TestSale().taxRate = {0, 5, 8, 0};
        c.prepare();
        // The receipt and total box are drawn before the snapshot, so the screen comparison has a
        // true starting picture.
        Receipt_Display(Reg().receipt, TestSale());
        const SaleState before = TestSale();
        // The screen snapshot holds the total box first, then every grid cell row by row, so any
        // cell redrawn by the refused change shows up.
        auto shown = [this] {
            std::vector<std::string> texts{screen.Text(kSaleTotalCell)};
            for (int row = 1; row <= kGridRows; ++row)
                for (const GridColumn& column : kGridColumns) texts.push_back(screen.Text(ControlId{column.cell, row}));
            return texts;
        };
        const std::vector<std::string> screenBefore = shown();
        // The total box must already show the total in this format, or an unchanged screen would
        // prove nothing.
        ASSERT_EQ(screenBefore[0], before.total.Format("$###,##0.00"));

        c.press();
        const SaleState& s = TestSale();
        EXPECT_EQ(MessageLine(), "Invalid Entry");
        EXPECT_EQ(s.taxRate, before.taxRate);
        EXPECT_EQ(s.taxExempt, before.taxExempt);
        EXPECT_EQ(s.taxStatus, before.taxStatus);
        EXPECT_EQ(Cents(s.saleDiscount), Cents(before.saleDiscount));
        // The subtotal is checked against a written value (23.50, or the near-limit sum), which
        // also proves prepare built the intended sale.
        EXPECT_EQ(Cents(s.subtotal), c.subtotal);
        EXPECT_EQ(Cents(s.total), Cents(before.total));
        EXPECT_EQ(Cents(s.tax1), Cents(before.tax1));
        EXPECT_EQ(Cents(s.tax2), Cents(before.tax2));
        EXPECT_TRUE(s.lines[1] == before.lines[1]);
        EXPECT_TRUE(s.lines[2] == before.lines[2]);
        EXPECT_EQ(shown(), screenBefore);
    }
}

// ---- keys 23 and 24: search modes -----------------------------------------------------------------

TEST_F(SalesPageTest, PriceAndStockSearchExcludeEachOther) {
    const struct {
        int key;
        bool price, stock;
        const char* message;
    } steps[] = {
        {23, true, false, "Price Search Mode Enabled"},   {24, false, true, "Stock Search Mode Enabled"},
        {24, false, false, "Stock Search Mode Disabled"}, {23, true, false, "Price Search Mode Enabled"},
        {23, false, false, "Price Search Mode Disabled"},
    };
    for (const auto& step : steps) {
        // Turning one search mode on turns the other off. Pressing the key of a mode already on
        // turns it off.
        Press(step.key);
        EXPECT_EQ(TestSale().priceSearch, step.price);
        EXPECT_EQ(TestSale().stockSearch, step.stock);
        EXPECT_EQ(MessageLine(), step.message);
    }
}

TEST_F(SalesPageTest, KeysWithoutAnActionChangeNothing) {
    Line("A", 1, "4.00");
    // "5" is typed so that each key has an entry it could act on, yet the message, price and
    // discount must stay unchanged.
    for (int key : {2, 5, 8, 10, 11, 12, 17, 18, 19, 20, 22}) {
        screen.SetText(kMessageLine, "");
        Press(key, "5");
        EXPECT_EQ(MessageLine(), "") << key;
    }
    EXPECT_EQ(Cents(TestSale().lines[1].unitPrice), "4.00");
    EXPECT_EQ(Cents(TestSale().saleDiscount), "0.00");
}

// ---- tax status helpers used by the recall -----------------------------------------------------

TEST_F(SalesPageTest, EveryTaxStatusIsFoundAgainFromItsFlags) {
    for (int status = 0; status <= 7; ++status) {
        // The status is cleared after applying it, so the result comes from the exempt flags alone
        // and not from the stored status.
        TaxStatus_Apply(TestSale(), status);
        TestSale().taxStatus = 0;
        EXPECT_EQ(TaxStatus_FromFlags(TestSale().taxExempt), status);
    }
}

}  // namespace
}  // namespace tarvo
