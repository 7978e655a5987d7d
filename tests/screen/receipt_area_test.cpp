/*
 * Tests for showing and hiding the receipt grid, the tax column's role in each register mode, and
 * the totals captions, fonts and colours that Variables_Set writes. They also cover the gateway
 * credentials Variables_Set builds and the fixed layout of the totals panel. The fixture writes
 * the grid and selected-row colour settings as decimal text, and GridControls lists the same grid
 * controls as the panels test. Each test calls a routine against the shared screen, gSettings and
 * gReg state and reads the controls back.
 */
#include "screen/receipt_area.h"

#include <gtest/gtest.h>

#include <string>

#include "register/register_fixture.h"
#include "register_mode_print.h"
#include "sale/sale_shown.h"
#include "screen/panels.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Same values as in the panels test, so a control's colour can be traced to the setting that holds
// it.
constexpr std::uint32_t kGridBack = 12632256;
constexpr std::uint32_t kAlert = 32768;

class ReceiptAreaTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        gSettings.gColour450 = std::to_string(kGridBack);
        gSettings.gSelectedRowColour = std::to_string(kAlert);
    }

    // Every control of the grid: titles, cells, total box, buttons, lines.
    std::vector<ControlId> GridControls() const {
        std::vector<ControlId> ids;
        for (const PlacedControl& p : ReceiptGridLayout()) ids.push_back({p.name, p.index});
        ids.push_back({Control::Line_Total, 0});
        ids.push_back({Control::Line_Total, 1});
        return ids;
    }
    ControlId Title(int k) const { return {Control::Tr_Title, k}; }
    ControlId Amount(int k) const { return {Control::Tr_Amount, k}; }
};

// Receipt_Hide hides every grid control and disables both scroll buttons. It keeps the cell and
// total texts, so a later show finds them unchanged.
TEST_F(ReceiptAreaTest, HideTakesEveryGridControlAwayAndKeepsTheTexts) {
    Receipt_Show(TestSale());
    screen.SetText({Control::Rt_Description, 4}, "Bread");
    screen.SetText({Control::Rt_Total, 0}, "$12.00");
    Receipt_Hide();
    for (const ControlId& id : GridControls()) EXPECT_FALSE(screen.Visible(id)) << id.name << id.index;
    EXPECT_FALSE(screen.Enabled({Control::Rt_Up, 0}));
    EXPECT_FALSE(screen.Enabled({Control::RT_Down, 0}));
    EXPECT_EQ(screen.Text({Control::Rt_Description, 4}), "Bread");
    EXPECT_EQ(screen.Text({Control::Rt_Total, 0}), "$12.00");
}

// Receipt_Show records Grid even when Totals was recorded, and shows every grid control. It
// enables both buttons and paints every cell of all kGridRows rows, the total title, the total box
// and both buttons in the grid colour setting.
TEST_F(ReceiptAreaTest, ShowBringsTheGridBackInTheGridColours) {
    Receipt_Hide();
    gReg.gReceiptAreaContent = ReceiptAreaContent::Totals;
    Receipt_Show(TestSale());
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    for (const ControlId& id : GridControls()) EXPECT_TRUE(screen.Visible(id)) << id.name << id.index;
    EXPECT_TRUE(screen.Enabled({Control::Rt_Up, 0}));
    EXPECT_TRUE(screen.Enabled({Control::RT_Down, 0}));
    for (int r = 1; r <= kGridRows; ++r)
        for (const GridColumn& c : kGridColumns)
            EXPECT_EQ(screen.State({c.cell, r}).backColour, kGridBack) << c.cell << r;
    for (Control name : {Control::Title_Total, Control::Rt_Total, Control::Rt_Up, Control::RT_Down})
        EXPECT_EQ(screen.State({name, 0}).backColour, kGridBack) << name;
}

// In ReceivePO and PackOrder the tax column holds expected quantities: its title reads Qty and its
// cells drop to a 9.5-point font. The other modes keep Tax at 12. Cases alternate, so each mode
// must undo what the previous one set.
TEST_F(ReceiptAreaTest, TaxColumnHoldsExpectedQuantitiesInTheOrderModes) {
    struct Case {
        RegisterMode mode;
        const char* title;
        double size;
    } cases[] = {{RegisterMode::ReceivePO, "Qty", 9.5},
                 {RegisterMode::Sales, "Tax", 12},
                 {RegisterMode::PackOrder, "Qty", 9.5},
                 {RegisterMode::NewPurchaseOrder, "Tax", 12},
                 {RegisterMode::ChangePrice, "Tax", 12}};
    for (const Case& c : cases) {
        TestSale().mode = c.mode;
        Receipt_Show(TestSale());
        EXPECT_EQ(screen.Caption({Control::Title_Tax, 0}), c.title) << RegisterMode_Name(c.mode);
        for (int r = 1; r <= kGridRows; ++r)
            EXPECT_EQ(screen.State({Control::Rt_Tax, r}).font.size, c.size) << RegisterMode_Name(c.mode);
    }
}

// Receipt_Show switches the recorded content back to Grid but does not refill rows from the sale.
// The description changed after the last Receipt_Display does not appear.
TEST_F(ReceiptAreaTest, ShowWhileShownLeavesTheRowsAsTheyWere) {
    TestSale().itemCount = 1;
    TestSale().lines[1].description = "Soap";
    TestSale().lines[1].quantity = 2;
    Receipt_Show(TestSale());
    Receipt_Display(Reg().receipt, TestSale());
    TestSale().lines[1].description = "changed since";
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    Receipt_Show(TestSale());
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    EXPECT_EQ(screen.Text({Control::Rt_Description, 1}), "Soap");
    EXPECT_EQ(screen.Text({Control::Rt_Quantity, 1}), "2");
}

// Language 1 or 2 writes every title, blanking rows 7 to 9, plus the balance caption. Tax rows 3
// to 5 take gTaxName with a trailing space, so the empty third name gives " ". Any other language
// leaves the captions as they were but still writes the tax names.
TEST_F(ReceiptAreaTest, TotalsCaptionsInTheUsersLanguage) {
    gSettings.gTaxName = {"GST", "PST", ""};
    struct Case {
        std::int16_t language;
        std::vector<std::string> titles;  // Tr_Title 1..10
        const char* balance;
    } cases[] = {
        {1, {"Subtotal ", "Discount ", "GST ", "PST ", " ", "Total ", "", "", "", "Change "}, "Balance"},
        {2, {"Soustotal ", "escompte  ", "GST ", "PST ", " ", "Total ", "", "", "", "Monnaie "}, "A Paye"},
        // any other language writes no caption, only the tax names
        {3, {"old", "old", "GST ", "PST ", " ", "old", "old", "old", "old", "old"}, "old"},
    };
    for (const Case& c : cases) {
        for (int k = 1; k <= 10; ++k) screen.SetText(Title(k), "old");
        screen.SetCaption({Control::Lbl_BalanceDue, 0}, "old");
        gSettings.gLanguage = c.language;
        Variables_Set();
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(screen.Text(Title(k)), c.titles[k - 1]) << c.language << " row " << k;
        EXPECT_EQ(screen.Caption({Control::Lbl_BalanceDue, 0}), c.balance);
    }
}

// Every title and amount row 1 to 10 is bold at size 15, except amount 1 at 14. Rows 6 and 10 take
// the selected-row colour and the others 0. Amount 11 is bold 15, and the balance label takes the
// selected-row colour.
TEST_F(ReceiptAreaTest, TotalsFontsAndColours) {
    Variables_Set();
    for (int k = 1; k <= 10; ++k) {
        for (const ControlId& id : {Title(k), Amount(k)}) {
            const Font& f = screen.State(id).font;
            EXPECT_TRUE(f.bold) << id.name << k;
            EXPECT_EQ(f.size, id == Amount(1) ? 14 : 15) << id.name << k;
            bool alert = k == 6 || k == 10;
            EXPECT_EQ(screen.State(id).foreColour, alert ? kAlert : 0u) << id.name << k;
        }
    }
    EXPECT_TRUE(screen.State(Amount(11)).font.bold);
    EXPECT_EQ(screen.State(Amount(11)).font.size, 15);
    EXPECT_EQ(screen.State({Control::Lbl_BalanceDue, 0}).foreColour, kAlert);
}

// Only the Gateway back end builds credentials: login and key are trimmed of spaces and written as
// x_login and x_tran_key form fields, each ending in "&".
TEST_F(ReceiptAreaTest, GatewayCredentialsOnlyForTheHttpGateway) {
    gSettings.gGatewayLogin = "  store12 ";
    gSettings.gGatewayKey = " K3y9 ";
    struct Case {
        CardBackend backend;
        const char* credentials;
    } cases[] = {{CardBackend::Gateway, "x_login=store12&x_tran_key=K3y9&"},
                 {CardBackend::ExchangeFiles, ""},
                 {CardBackend::Terminal, ""}};
    // In turn: a back-end that is not the gateway empties what an earlier
    // set-up built.
    for (const Case& c : cases) {
        gSettings.gCardBackend = c.backend;
        Variables_Set();
        EXPECT_EQ(gReg.gGatewayCredentials, c.credentials) << static_cast<int>(c.backend);
    }
}

// Ten rows 428 twips tall step down from 955, so row 10's top is 955 + 428 × 9 = 4807. Amount 11
// shares that row: title 10 is narrowed to start at 3495, and amount 11 stands to its left at
// 1916. The balance label sits a little higher and taller at 4800 and 500. The 22 rects are 10
// titles, 11 amounts and the label.
TEST(TotalsPanelLayout, RowsFollowEachOtherAndTheLastRowIsShared) {
    auto find = [](Control name, int index) {
        for (const PlacedControl& p : TotalsPanelLayout())
            if (p.name == name && p.index == index) return p.rect;
        ADD_FAILURE() << name << index << " not placed";
        return TwipRect{};
    };
    EXPECT_EQ(TotalsPanelLayout().size(), 22u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(find(Control::Tr_Amount, k).top, 955 + 428 * (k - 1));
        EXPECT_EQ(find(Control::Tr_Title, k).top, find(Control::Tr_Amount, k).top);
        EXPECT_EQ(find(Control::Tr_Amount, k).height, 428);
        EXPECT_EQ(find(Control::Tr_Amount, k).left, 5184);
        EXPECT_EQ(find(Control::Tr_Amount, k).width, 1777);
    }
    EXPECT_EQ(find(Control::Tr_Title, 10).top, 4807);
    EXPECT_EQ(find(Control::Tr_Title, 1).left, 30);
    EXPECT_EQ(find(Control::Tr_Title, 1).width, 5155);
    EXPECT_EQ(find(Control::Tr_Title, 10).left, 3495);
    EXPECT_EQ(find(Control::Tr_Title, 10).width, 1680);
    TwipRect balance = find(Control::Tr_Amount, 11);
    EXPECT_EQ(balance.left, 1916);
    EXPECT_EQ(balance.width, 1580);
    EXPECT_EQ(balance.top, 4807);
    EXPECT_EQ(balance.height, 428);
    TwipRect caption = find(Control::Lbl_BalanceDue, 0);
    EXPECT_EQ(caption.left, 0);
    EXPECT_EQ(caption.width, 2014);
    EXPECT_EQ(caption.top, 4800);
    EXPECT_EQ(caption.height, 500);
}

}  // namespace
}  // namespace tarvo
