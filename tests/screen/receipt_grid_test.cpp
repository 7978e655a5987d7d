/*
 * Tests for the receipt grid: its fixed layout, how each sale line becomes six cell texts, and row
 * text colour by sign or expected quantity. They also cover the seven-row window that starts at
 * topLine, note rows, stock-count blanking, the scroll buttons and row selection. Add appends
 * 1-based lines to TestSale. Receipt_Display fills the rows from Reg().receipt and the sale and
 * records in rowLine which line each row shows, which selection and scrolling then read. Row and
 * Numbers read the screen back as strings for comparison.
 */
#include "screen/receipt_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/register_fixture.h"
#include "register_mode_print.h"
#include "sale/sale_shown.h"
#include "screen/messages.h"
#include "test_sale.h"

namespace tarvo {
namespace {

constexpr std::uint32_t kAlert = 32768;       // distinct from the defaults, so a
constexpr std::uint32_t kLineText = 8421504;  // hard-wired colour shows

class ReceiptGridTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        gSettings.gSelectedRowColour = std::to_string(kAlert);
        gSettings.gGreetingForeColour = static_cast<std::int32_t>(kLineText);
        // Gives the grid cells a back colour from the setting, so the white that a highlight reset
        // paints can be told apart.
        gSettings.gColour450 = "12632256";
    }

    // Appends a sale line.
    int Add(const std::string& description, double quantity = 1, const char* price = "1", const char* extension = "1",
            const std::string& tax = "T  ") {
        int i = ++TestSale().itemCount;
        TestSale().lines[i].description = description;
        TestSale().lines[i].quantity = quantity;
        TestSale().lines[i].unitPrice = *Money::Parse(price);
        TestSale().lines[i].extension = *Money::Parse(extension);
        TestSale().lines[i].taxFlags = tax;
        return i;
    }
    void AddLines(int n) {
        for (int i = 1; i <= n; ++i) Add("Item " + std::to_string(i));
    }
    void AddNote(int line, const std::string& note) {
        TestSale().lines[line].hasNote = true;
        TestSale().lines[line].note = note;
    }

    std::string Cell(Control column, int row) const { return screen.Text({column, row}); }
    // The six cells of a row, "|"-joined.
    std::string Row(int row) const {
        std::string out;
        for (const GridColumn& c : kGridColumns) {
            // A separator goes before every column but the first, so a row of six empty cells
            // reads "|||||".
            if (c.cell != kGridColumns[0].cell) out += "|";
            out += screen.Text({c.cell, row});
        }
        return out;
    }
    // The number cell of each row ("" for notes and empty rows).
    std::vector<std::string> Numbers() const {
        std::vector<std::string> v;
        for (int r = 1; r <= kGridRows; ++r) v.push_back(Cell(Control::Rt_Number, r));
        return v;
    }
};

// 6 column titles, 42 cells (6 columns × 7 rows) and 4 controls for the buttons and total. The
// cell cases sample row indexes 1 to 7 except 6, and their third values rise by 465 per row, from
// 1260 on row 1 to 4050 on row 7, so a wrong row pitch shows.
TEST(ReceiptGridLayout, RowsColumnsAndButtonsStandWhereDesigned) {
    const auto& layout = ReceiptGridLayout();
    auto find = [&](Control name, int index) {
        for (const PlacedControl& p : layout)
            if (p.name == name && p.index == index) return p.rect;
        ADD_FAILURE() << name << "(" << index << ") not placed";
        return TwipRect{};
    };
    auto same = [](TwipRect a, TwipRect b) {
        return a.left == b.left && a.width == b.width && a.top == b.top && a.height == b.height;
    };
    EXPECT_EQ(layout.size(), 6u + 42u + 4u);
    struct Case {
        Control name;
        int index;
        TwipRect rect;
    } cases[] = {
        {Control::Title_Number, 0, {0, 400, 955, 300}},     {Control::Title_Extension, 0, {5701, 1279, 955, 300}},
        {Control::Rt_Number, 1, {0, 400, 1260, 465}},       {Control::Rt_Description, 2, {405, 2850, 1725, 465}},
        {Control::Rt_Tax, 3, {3256, 400, 2190, 465}},       {Control::Rt_Quantity, 4, {3660, 945, 2655, 465}},
        {Control::Rt_Price, 5, {4605, 1095, 3120, 465}},    {Control::Rt_Extension, 7, {5701, 1234, 4050, 465}},
        {Control::RT_Down, 0, {0, 1096, 4560, 630}},        {Control::Rt_Up, 0, {1096, 1096, 4560, 630}},
        {Control::Title_Total, 0, {3357, 1382, 4560, 630}}, {Control::Rt_Total, 0, {4602, 2321, 4560, 630}},
    };
    for (const Case& c : cases) EXPECT_TRUE(same(find(c.name, c.index), c.rect)) << c.name << "(" << c.index << ")";
}

// The quantity is printed in its shortest form (0.5, -2.25). The price has two decimals with no
// dollar sign or grouping, so 12345.678 becomes 12345.68 and 0.004 becomes 0.00. The extension has
// a dollar sign, thousands separators and a minus before the dollar sign. Tax flags are shown as
// stored.
TEST_F(ReceiptGridTest, CellsShowTheLineInItsDisplayForms) {
    struct Case {
        double quantity;
        const char* price;
        const char* extension;
        const char* shown;  // number|description|tax|quantity|price|extension
    } cases[] = {
        {1, "5", "5", "1|Milk|GP |1|5.00|$5.00"},
        {0.5, "1234.5", "617.25", "1|Milk|GP |0.5|1234.50|$617.25"},
        {-2.25, "3", "-6.75", "1|Milk|GP |-2.25|3.00|-$6.75"},
        {3, "12345.678", "1234567.8", "1|Milk|GP |3|12345.68|$1,234,567.80"},
        {1, "-0.5", "-1234.5", "1|Milk|GP |1|-0.50|-$1,234.50"},
        {0, "0.004", "0", "1|Milk|GP |0|0.00|$0.00"},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        Add("Milk", c.quantity, c.price, c.extension, "GP ");
        Receipt_Display(Reg().receipt, TestSale());
        EXPECT_EQ(Row(1), c.shown) << c.quantity << " " << c.price << " " << c.extension;
    }
}

// In Sales mode a negative extension paints every cell of the row in the selected-row colour, and
// -0.004 rounds to $0.00, which counts as zero. In ReceivePO and PackOrder the tax field holds the
// expected quantity. The row uses the line colour when the quantity equals it as a number ("1.50"
// against 1.5), and the alert colour otherwise, whatever the extension's sign.
TEST_F(ReceiptGridTest, RowTextColourFollowsTheSignOrTheExpectedQuantity) {
    struct Case {
        RegisterMode mode;
        double quantity;
        const char* tax;
        const char* extension;
        std::uint32_t colour;
    } cases[] = {
        {RegisterMode::Sales, -1, "T  ", "-4.99", kAlert},  // returned line
        {RegisterMode::Sales, 1, "T  ", "0", kLineText},    // free line
        {RegisterMode::Sales, 1, "T  ", "4.99", kLineText},
        {RegisterMode::Sales, 1, "T  ", "-0.004", kLineText},  // shown as $0.00, read back as zero
        {RegisterMode::ReceivePO, 3, "3", "-5", kLineText},    // counted to the ordered quantity, whatever the sign
        {RegisterMode::ReceivePO, 2, "3", "5", kAlert},
        {RegisterMode::PackOrder, 1.5, "1.50", "0", kLineText},  // compared as numbers
        {RegisterMode::PackOrder, 0, "2", "10", kAlert},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        TestSale().mode = c.mode;
        Add("Line", c.quantity, "1", c.extension, c.tax);
        Receipt_Display(Reg().receipt, TestSale());
        for (const GridColumn& col : kGridColumns)
            EXPECT_EQ(screen.State({col.cell, 1}).foreColour, c.colour)
                << "mode " << RegisterMode_Name(c.mode) << " qty " << c.quantity << " ext " << c.extension << " "
                << col.cell;
    }
}

TEST_F(ReceiptGridTest, SevenRowWindowStartsAtTheTopLine) {
    AddLines(10);
    struct Case {
        std::int16_t topLine;
        std::vector<std::string> numbers;
    } cases[] = {
        {1, {"1", "2", "3", "4", "5", "6", "7"}},
        {4, {"4", "5", "6", "7", "8", "9", "10"}},
        {8, {"8", "9", "10", "", "", "", ""}},
        {10, {"10", "", "", "", "", "", ""}},
        {11, {"", "", "", "", "", "", ""}},
        {0, {"1", "2", "3", "4", "5", "6", "7"}},  // never shows the unused line 0
    };
    for (const Case& c : cases) {
        Reg().receipt.topLine = 1;
        Receipt_Display(Reg().receipt, TestSale());  // every row filled before
        Reg().receipt.topLine = c.topLine;
        Receipt_Display(Reg().receipt, TestSale());
        EXPECT_EQ(Numbers(), c.numbers) << "top line " << c.topLine;
        for (int r = 1; r <= kGridRows; ++r) {
            if (c.numbers[r - 1].empty()) {
                EXPECT_EQ(Row(r), "|||||") << "top line " << c.topLine << " row " << r;
            } else {
                // Filled rows must also record their line in rowLine, which selection reads.
                EXPECT_EQ(Reg().receipt.rowLine[r], std::stoi(c.numbers[r - 1]));
            }
        }
    }
}

// Dropping itemCount to 0 must blank the three rows filled by the previous display.
TEST_F(ReceiptGridTest, EmptySaleEmptiesEveryRow) {
    AddLines(3);
    Receipt_Display(Reg().receipt, TestSale());
    TestSale().itemCount = 0;
    Receipt_Display(Reg().receipt, TestSale());
    for (int r = 1; r <= kGridRows; ++r) EXPECT_EQ(Row(r), "|||||") << r;
}

TEST_F(ReceiptGridTest, NoteTakesARowOfItsOwnAndNeedsRoomBelowItsLine) {
    AddLines(8);
    AddNote(2, "gift wrap");
    AddNote(6, "engraved");
    Receipt_Display(Reg().receipt, TestSale());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "2", "", "3", "4", "5", "6"}));
    EXPECT_EQ(Row(3), "|gift wrap||||");
    EXPECT_EQ(Reg().receipt.rowLine[3], 2);
    // Line 6 stands on row 7: its note has no room until the grid scrolls.
    Reg().receipt.topLine = 2;
    Receipt_Display(Reg().receipt, TestSale());
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "", "3", "4", "5", "6", ""}));
    EXPECT_EQ(Row(7), "|engraved||||");
    EXPECT_EQ(Reg().receipt.rowLine[7], 6);
}

TEST_F(ReceiptGridTest, NoteRowKeepsTheTextColourItHad) {
    Add("Return", -1, "2", "-2");
    Add("Sold", 1, "2", "2");
    Receipt_Display(Reg().receipt, TestSale());  // row 2 in the line colour
    TestSale().lines[1].hasNote = true;
    TestSale().lines[1].note = "reason: damaged";
    Receipt_Display(Reg().receipt, TestSale());
    EXPECT_EQ(Cell(Control::Rt_Description, 2), "reason: damaged");
    EXPECT_EQ(screen.State({Control::Rt_Description, 2}).foreColour, kLineText);
    EXPECT_EQ(screen.State({Control::Rt_Description, 3}).foreColour, kLineText);
}

// Stock-count mode blanks the tax, price and extension cells of each line row. Notes still take a
// row of their own.
TEST_F(ReceiptGridTest, StockCountShowsOnlyNumbersDescriptionsAndQuantities) {
    Add("Counted", 4, "9.99", "39.96", "T  ");
    Add("Other", 1, "1", "1", "T  ");
    AddNote(1, "shelf 3");
    TestSale().stockCount = true;
    Receipt_Display(Reg().receipt, TestSale());
    EXPECT_EQ(Row(1), "1|Counted||4||");
    EXPECT_EQ(Row(2), "|shelf 3||||");
    EXPECT_EQ(Row(3), "2|Other||1||");
}

// Before each click, row 1 is selected and the grid holds focus. A click moves topLine by one
// within 1 to itemCount, clears the selection, paints row 1 white and moves focus to txtDEA. Down
// stops when the last line stands alone on row 1 (topLine 3 of 3), and up stops at 1.
TEST_F(ReceiptGridTest, ScrollButtonsMoveTheTopLineWithinTheSale) {
    AddLines(3);
    Reg().receipt.topLine = 1;
    Receipt_Display(Reg().receipt, TestSale());
    struct Step {
        void (*click)(ReceiptView&, const SaleState&);
        std::int16_t topLine;
        const char* row1;
    } steps[] = {
        {Rt_Up_Click, 1, "1"},   {RT_Down_Click, 2, "2"}, {RT_Down_Click, 3, "3"},
        {RT_Down_Click, 3, "3"},  // the last line alone on row 1: no further
        {Rt_Up_Click, 2, "2"},   {Rt_Up_Click, 1, "1"},   {Rt_Up_Click, 1, "1"},
    };
    for (const Step& s : steps) {
        Receipt_GetFocus(Reg().receipt, 1);
        screen.SetFocus({Control::Rt_Number, 1});
        s.click(Reg().receipt, TestSale());
        EXPECT_EQ(Reg().receipt.topLine, s.topLine);
        EXPECT_EQ(Cell(Control::Rt_Number, 1), s.row1);
        EXPECT_EQ(Reg().receipt.selectedLine, 0);
        EXPECT_EQ(screen.State({Control::Rt_Number, 1}).backColour, kWhite);
        EXPECT_EQ(screen.Focus(), (ControlId{Control::txtDEA, 0}));
    }
}

TEST_F(ReceiptGridTest, TouchingARowSelectsItsLineOnlyWhenItShowsOne) {
    AddLines(5);
    AddNote(4, "note");
    Reg().receipt.topLine = 3;
    Receipt_Display(Reg().receipt, TestSale());  // rows: 3, 4, note, 5, empty, empty, empty
    Receipt_GetFocus(Reg().receipt, 2);
    EXPECT_EQ(Reg().receipt.selectedLine, 4);
    EXPECT_EQ(screen.State({Control::Rt_Number, 2}).backColour, kAlert);
    EXPECT_EQ(screen.Focus(), (ControlId{Control::txtDEA, 0}));

    for (int index : {3, 6, 0, 8}) {  // note row, empty row, no such row
        Receipt_GetFocus(Reg().receipt, 2);
        Receipt_GetFocus(Reg().receipt, index);
        EXPECT_EQ(Reg().receipt.selectedLine, 0) << index;
        for (int r = 1; r <= kGridRows; ++r)
            EXPECT_EQ(screen.State({Control::Rt_Number, r}).backColour, kWhite) << index;
        EXPECT_EQ(screen.Focus(), (ControlId{Control::txtDEA, 0}));
    }
}

// Adding a line and redisplaying clears selectedLine and repaints the selected number cell white.
TEST_F(ReceiptGridTest, AnyRedisplayDropsTheHighlight) {
    AddLines(2);
    Receipt_Display(Reg().receipt, TestSale());
    Receipt_GetFocus(Reg().receipt, 1);
    ASSERT_EQ(Reg().receipt.selectedLine, 1);
    Add("New");
    Receipt_Display(Reg().receipt, TestSale());
    EXPECT_EQ(Reg().receipt.selectedLine, 0);
    // White whatever back colour the grid cells have.
    EXPECT_EQ(screen.State({Control::Rt_Number, 1}).backColour, kWhite);
}

}  // namespace
}  // namespace tarvo
