/*
 * Tests for the receipt-area panel routines. Each show routine must leave only its own panel
 * visible and record the matching area content, and the summary, client information, count labels
 * and card-request freeze must produce the expected texts, colours and enabled states. The fixture
 * writes the colour settings from the constants below and connects the timed-message close handler
 * in SetUp. PanelControls groups screen controls into named panels, so VisiblePanels and Whole can
 * judge a whole panel at once. Every test drives the shared screen, gSettings and gReg state
 * through a routine and reads the controls back.
 */
#include "screen/panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "register/register_fixture.h"
#include "register/screen_actions.h"
#include "sale/sale_shown.h"
#include "sale/sale_view.h"
#include "screen/messages.h"
#include "screen/receipt_area.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// The three values differ from each other and from zero, and SetUp writes each into a different
// setting, so a control's colour shows which setting it came from.
constexpr std::uint32_t kGridBack = 12632256;
constexpr std::uint32_t kAlert = 32768;
constexpr std::uint32_t kLineText = 8421504;

// Shorthands for the row-indexed title and amount controls of the totals panel, whose rows count
// from 1.
ControlId Title(int k) { return {Control::Tr_Title, k}; }
ControlId Amount(int k) { return {Control::Tr_Amount, k}; }

// The panels of the receipt area, each by the controls that make it up.
enum Panel { kGrid, kTotals, kMessageBox, kTimedBox, kPrintout, kCount, kPanels };
// Indexed by Panel, so the order must match the enum up to kCount; kPanels only counts the panels
// and has no name.
const char* const kPanelNames[] = {"grid", "totals", "message box", "timed box", "printout", "count labels"};

// The grid panel is every control placed by ReceiptGridLayout plus both total lines. The totals
// panel is title and amount rows 1 to 10, amount 11 and the balance-due label, 22 controls in all.
// Any other value gives an empty list, which VisiblePanels counts as hidden and Whole counts as
// whole.
std::vector<ControlId> PanelControls(Panel p) {
    std::vector<ControlId> ids;
    switch (p) {
    case kGrid:
        for (const PlacedControl& c : ReceiptGridLayout()) ids.push_back({c.name, c.index});
        ids.push_back({Control::Line_Total, 0});
        ids.push_back({Control::Line_Total, 1});
        break;
    case kTotals:
        for (int k = 1; k <= 10; ++k) {
            ids.push_back(Title(k));
            ids.push_back(Amount(k));
        }
        // Amount 11 has no title row of its own; the balance-due label stands beside it instead.
        ids.push_back(Amount(11));
        ids.push_back({Control::Lbl_BalanceDue, 0});
        break;
    case kMessageBox: ids.push_back({Control::Txt_All, 0}); break;
    case kTimedBox: ids.push_back({Control::Txt_Message, 0}); break;
    case kPrintout: ids.push_back({Control::Txt_Printer, 0}); break;
    case kCount:
        for (Control n : {Control::Lbl_Phys_Code, Control::Lbl_Phys_Desc, Control::Lbl_Phys_Quantity})
            ids.push_back({n, 0});
        break;
    default: break;
    }
    return ids;
}

class PanelsTest : public RegisterTest {
protected:
    // The grid and selected-row colours are settings held as decimal text, while the greeting fore
    // colour is a signed integer; the cast keeps the same value.
    void SetUp() override {
        RegisterTest::SetUp();
        gSettings.gColour450 = std::to_string(kGridBack);
        gSettings.gSelectedRowColour = std::to_string(kAlert);
        gSettings.gGreetingForeColour = static_cast<std::int32_t>(kLineText);
        // Done in SetUp so every test, including the timed-box case, runs with TimedMessage_Closed
        // connected to the message timers.
        MessageTimers_Connect(TimedMessage_Closed);
    }

    // Every control of every panel made visible, so a show routine that forgets to hide another
    // panel, or one stray control of it, is caught.
    void ShowEveryPanel() {
        for (int p = 0; p < kPanels; ++p)
            for (const ControlId& id : PanelControls(static_cast<Panel>(p))) screen.Show(id, true);
    }
    // The panels with any control visible.
    std::vector<std::string> VisiblePanels() const {
        std::vector<std::string> v;
        for (int p = 0; p < kPanels; ++p) {
            bool any = false;
            // One visible control is enough to count the panel as shown, so a partly hidden panel
            // still appears in the list.
            for (const ControlId& id : PanelControls(static_cast<Panel>(p))) any = any || screen.Visible(id);
            if (any) v.push_back(kPanelNames[p]);
        }
        return v;
    }
    // Every panel control whole: shown means every control visible.
    bool Whole(Panel p) const {
        // Checked after a show routine: a panel that counts as visible but has a hidden control
        // fails here.
        for (const ControlId& id : PanelControls(p))
            if (!screen.Visible(id)) return false;
        return true;
    }
    // Texts, visibility and colours of the totals panel.
    std::string TotalsPicture() const {
        // One line per totals control: name and index, text and caption joined, then visible,
        // enabled, back colour and fore colour. Equal pictures mean no state changed between two
        // calls.
        std::string out;
        for (const ControlId& id : PanelControls(kTotals)) {
            const ControlState& s = screen.State(id);
            out += std::string(ControlName(id.name)) + std::to_string(id.index) + "=" + s.text + s.caption + "/" +
                   std::to_string(s.visible) + std::to_string(s.enabled) + "/" + std::to_string(s.backColour) + "/" +
                   std::to_string(s.foreColour) + "\n";
        }
        return out;
    }
};

// Each case starts from every panel shown and the area content set to kUntouched. It then runs one
// routine and checks the visible panels, that the expected panel is whole, and the content value
// the routine records. Greeting_Show leaves no panel shown because the greeting control is in none
// of them. Mode_PriceChange_Activate shows the count labels but records Grid.
TEST_F(PanelsTest, EveryShowRoutineLeavesOnlyItsOwnPanelInTheArea) {
    // A value no routine sets: the area content a routine leaves alone.
    constexpr auto kUntouched = static_cast<ReceiptAreaContent>(5);
    // routine names the case in failure output; visible lists panel names in kPanelNames order, as
    // VisiblePanels returns them.
    struct Case {
        const char* routine;
        std::function<void()> show;
        std::vector<std::string> visible;
        ReceiptAreaContent content;
    } cases[] = {
        {"Receipt_Show", [] { Receipt_Show(TestSale()); }, {"grid"}, ReceiptAreaContent::Grid},
        {"Summary_Show", [] { Summary_Show(TestSale()); }, {"totals"}, ReceiptAreaContent::Totals},
        {"Client_ShowInformation",
         [] { Client_ShowInformation(TestSale()); },
         {"message box"},
         ReceiptAreaContent::Panel},
        {"MessageWithNoEnd_Show", MessageWithNoEnd_Show, {"message box"}, ReceiptAreaContent::Panel},
        {"MessageWithTimerToEnd_Show", MessageWithTimerToEnd_Show, {"timed box"}, ReceiptAreaContent::Panel},
        {"Printout_Show", Printout_Show, {"printout"}, ReceiptAreaContent::Panel},
        {"Greeting_Show", Greeting_Show, {}, ReceiptAreaContent::Panel},
        {"Mode_PriceChange_Activate",
         [] { Mode_PriceChange_Activate(TestSale()); },
         {"count labels"},
         ReceiptAreaContent::Grid},
        {"All_Hide", All_Hide, {}, kUntouched},
    };
    for (const Case& c : cases) {
        ShowEveryPanel();
        // Reset before each routine, so a routine that does not write the content, such as
        // All_Hide, leaves kUntouched in place.
        gReg.gReceiptAreaContent = kUntouched;
        c.show();
        EXPECT_EQ(VisiblePanels(), c.visible) << c.routine;
        // Only the first expected panel is checked for wholeness; no case lists more than one.
        for (int p = 0; p < kPanels; ++p)
            if (!c.visible.empty() && c.visible[0] == kPanelNames[p]) {
                EXPECT_TRUE(Whole(static_cast<Panel>(p))) << c.routine;
            }
        EXPECT_EQ(gReg.gReceiptAreaContent, c.content) << c.routine;
    }
}

// Both starting states are tried, so All_Hide neither hides a shown greeting nor shows a hidden
// one.
TEST_F(PanelsTest, AllHideLeavesTheGreetingAlone) {
    for (bool shown : {true, false}) {
        screen.Show({Control::Greeting, 0}, shown);
        All_Hide();
        EXPECT_EQ(screen.Visible({Control::Greeting, 0}), shown);
    }
}

// Amount rows 1 to 6 take the subtotal, discount, three taxes and total. A zero discount or tax
// leaves its row blank, while a zero subtotal or total still shows $0.00. A negative amount puts
// the minus before the dollar sign, but a discount of 5 is shown as $-5.00. Title row 2 reads
// "Discount " only when there is a discount, in both languages.
TEST_F(PanelsTest, SummaryShowsTheSaleTotals) {
    struct Case {
        const char* subtotal;
        const char* discount;
        const char* tax1;
        const char* tax2;
        const char* tax3;
        const char* total;
        std::vector<std::string> amounts;  // Tr_Amount 1..6
        const char* discountTitle;
    } cases[] = {
        {"10", "0", "0", "0.7", "0", "10.7", {"$10.00", "", "", "$0.70", "", "$10.70"}, ""},
        {"1234.5",
         "5",
         "61.48",
         "0",
         "123.02",
         "1414",
         {"$1,234.50", "$-5.00", "$61.48", "", "$123.02", "$1,414.00"},
         "Discount "},
        {"-20", "0", "-1", "0", "0", "-21", {"-$20.00", "", "-$1.00", "", "", "-$21.00"}, ""},
        {"0", "0", "0", "0", "0", "0", {"$0.00", "", "", "", "", "$0.00"}, ""},
    };
    for (std::int16_t language : {1, 2}) {
        gSettings.gLanguage = language;
        // Variables_Set runs after the language changes and before any Summary_Show, so captions
        // in the user's language are in place first.
        Variables_Set();
        for (const Case& c : cases) {
            // Each case string is dereferenced straight after Money::Parse, so every one must be a
            // valid amount.
            TestSale().subtotal = *Money::Parse(c.subtotal);
            TestSale().saleDiscount = *Money::Parse(c.discount);
            TestSale().tax1 = *Money::Parse(c.tax1);
            TestSale().tax2 = *Money::Parse(c.tax2);
            TestSale().tax3 = *Money::Parse(c.tax3);
            TestSale().total = *Money::Parse(c.total);
            Summary_Show(TestSale());
            for (int k = 1; k <= 6; ++k)
                EXPECT_EQ(screen.Text(Amount(k)), c.amounts[k - 1]) << c.subtotal << " row " << k;
            EXPECT_EQ(screen.Text(Title(2)), c.discountTitle) << "language " << language;
        }
    }
}

// Tender rows 7 to 11 and title 8 are preset, and Summary_Show must not overwrite them. Every row
// 1 to 10 must end up enabled on the grid colour. Rows 6 and 10 and the balance label take the
// selected-row colour. Amount 11 keeps the grid back colour and takes the greeting fore colour as
// its text colour.
TEST_F(PanelsTest, SummaryColoursAndTheTenderRowsItLeavesAlone) {
    for (int k = 7; k <= 11; ++k) screen.SetText(Amount(k), "tender " + std::to_string(k));
    screen.SetText(Title(8), "Cash ");
    Summary_Show(TestSale());
    for (int k = 1; k <= 10; ++k) {
        for (const ControlId& id : {Title(k), Amount(k)}) {
            EXPECT_TRUE(screen.Enabled(id));
            EXPECT_EQ(screen.State(id).backColour, kGridBack);
        }
    }
    for (const ControlId& id : {Title(6), Amount(6), Title(10), Amount(10), ControlId{Control::Lbl_BalanceDue, 0}})
        EXPECT_EQ(screen.State(id).foreColour, kAlert) << id.name << id.index;
    EXPECT_EQ(screen.State(Amount(11)).backColour, kGridBack);
    EXPECT_EQ(screen.State(Amount(11)).foreColour, kLineText);
    for (int k = 7; k <= 11; ++k) EXPECT_EQ(screen.Text(Amount(k)), "tender " + std::to_string(k));
    EXPECT_EQ(screen.Text(Title(8)), "Cash ");
}

// A second Summary_Show with the same sale (12.00 subtotal, 0.60 tax, 12.60 total) must change no
// text, visibility, enabled state or colour, so the routine sets state rather than toggling it.
TEST_F(PanelsTest, SummaryTwiceLeavesTheSamePicture) {
    Variables_Set();
    TestSale().subtotal = Money::FromUnits(12);
    TestSale().tax1 = Money::FromCents(60);
    TestSale().total = Money::FromCents(1260);
    Summary_Show(TestSale());
    std::string first = TotalsPicture();
    Summary_Show(TestSale());
    EXPECT_EQ(TotalsPicture(), first);
}

// Summary_Hide hides and disables every totals control but leaves their texts: amount 6, the total
// row, still reads $3.00 from the earlier show.
TEST_F(PanelsTest, SummaryHideHidesTheTotalsAndKeepsTheirTexts) {
    TestSale().total = Money::FromUnits(3);
    Summary_Show(TestSale());
    Summary_Hide();
    for (const ControlId& id : PanelControls(kTotals)) {
        EXPECT_FALSE(screen.Visible(id)) << id.name << id.index;
        EXPECT_FALSE(screen.Enabled(id)) << id.name << id.index;
    }
    EXPECT_EQ(screen.Text(Amount(6)), "$3.00");
}

// Physical_Hide empties the code caption even when the label is already hidden. Physical_Activate
// sets stockCount and shows the whole count panel without touching the caption. A later hide
// disables the label but leaves stockCount set.
TEST_F(PanelsTest, CountLabelsAreEmptiedWhenHiddenAndKeptWhenShown) {
    const ControlId code{Control::Lbl_Phys_Code, 0};
    screen.SetCaption(code, "1234");
    screen.Show(code, false);
    Physical_Hide();  // already hidden: still emptied
    EXPECT_EQ(screen.Caption(code), "");

    screen.SetCaption(code, "5678");
    Physical_Activate(TestSale());
    EXPECT_TRUE(TestSale().stockCount);
    EXPECT_EQ(screen.Caption(code), "5678");
    EXPECT_TRUE(Whole(kCount));
    Physical_Hide();
    EXPECT_TRUE(TestSale().stockCount);  // the end of stock-count mode clears it, not the panel
    EXPECT_FALSE(screen.Enabled(code));
}

// Client_ShowInformation writes one message-box text: the client fields, standing, price index and
// discount on lines joined by CR LF, then the prompt in parentheses. The discount is printed in
// its shortest form, so 12.5 stays 12.5 and 0 shows as 0.
TEST_F(PanelsTest, ClientSummaryReadsLineByLine) {
    TestSale().clientName = "Ada Moreau";
    TestSale().clientAddress = "12 Rue Vert";
    TestSale().clientPhone = "555-0101";
    TestSale().clientExtra = "Good";
    struct Case {
        std::int16_t language;
        std::int16_t priceLevel;
        double discount;
        const char* text;
    } cases[] = {
        {1, 2, 12.5,
         "Client: Ada Moreau\r\n12 Rue Vert\r\n555-0101\r\nStanding:  Good\r\nPrice Index:  2\r\n"
         "Discount %:   12.5\r\n(Touch or Click Enter Button to Continue)"},
        {1, 1, 0,
         "Client: Ada Moreau\r\n12 Rue Vert\r\n555-0101\r\nStanding:  Good\r\nPrice Index:  1\r\n"
         "Discount %:   0\r\n(Touch or Click Enter Button to Continue)"},
    };
    for (const Case& c : cases) {
        gSettings.gLanguage = c.language;
        TestSale().clientPriceLevel = c.priceLevel;
        TestSale().clientDiscount = c.discount;
        Client_ShowInformation(TestSale());
        EXPECT_EQ(screen.Text({Control::Txt_All, 0}), c.text);
        EXPECT_TRUE(screen.Visible({Control::Txt_All, 0}));
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
    }
    // The shortest form, without binary noise.
    gSettings.gLanguage = 1;
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet the text must read 0.3 rather than a long
    // expansion.
    TestSale().clientDiscount = 0.1 + 0.2;
    Client_ShowInformation(TestSale());
    EXPECT_NE(screen.Text({Control::Txt_All, 0}).find("Discount %:   0.3\r\n"), std::string::npos);

    // In language 2 the labels come from Msg. The last check proves the prompt there differs from
    // the English one, so the text is translated rather than hard-wired.
    gSettings.gLanguage = 2;
    TestSale().clientPriceLevel = 2;
    Client_ShowInformation(TestSale());
    const std::string& french = screen.Text({Control::Txt_All, 0});
    EXPECT_NE(french.find("\r\n" + Msg(Message::PriceIndex) + " 2\r\n"), std::string::npos);
    EXPECT_NE(french.find("(" + Msg(Message::TouchOrClickEnterButtonToContinue) + ")"), std::string::npos);
    EXPECT_NE(Msg(Message::TouchOrClickEnterButtonToContinue), "Touch or Click Enter Button to Continue");
}

// ReceiptArea_Deactivate disables the totals controls plus txtDEA, txtCIA and Txt_Mode, and leaves
// what is visible as it was. ReceiptArea_Activate enables them again and does not show Txt_Mode,
// which was hidden before.
TEST_F(PanelsTest, CardRequestFreezesTheTotalsAndEntryWithoutMovingThem) {
    Summary_Show(TestSale());
    screen.Show({Control::txtDEA, 0}, true);
    screen.Show({Control::Txt_Mode, 0}, false);  // hidden stays hidden
    std::vector<ControlId> frozen = PanelControls(kTotals);
    for (Control n : {Control::txtDEA, Control::txtCIA, Control::Txt_Mode}) frozen.push_back({n, 0});

    ReceiptArea_Deactivate();
    for (const ControlId& id : frozen) EXPECT_FALSE(screen.Enabled(id)) << id.name << id.index;
    EXPECT_TRUE(screen.Visible(Amount(1)));
    EXPECT_TRUE(screen.Visible({Control::txtDEA, 0}));

    ReceiptArea_Activate();
    for (const ControlId& id : frozen) EXPECT_TRUE(screen.Enabled(id)) << id.name << id.index;
    EXPECT_FALSE(screen.Visible({Control::Txt_Mode, 0}));
}

}  // namespace
}  // namespace tarvo
