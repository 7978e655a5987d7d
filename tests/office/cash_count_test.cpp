// The cash count form through a recording view: the summary filled from the
// journal, the number pad into quantity and summary boxes, the totals, ERASE,
// Enter, the count slip captured from the printer output and the report that
// follows it, and CANCEL.
#include "office/cash_count.h"

#include <string>
#include <vector>

#include "office/report_fixture.h"
#include "screen/controls.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Records the order of Show and Hide calls and counts updates, so tests can check when the form
// appears and goes away.
class RecordingView : public CashCountView {
public:
    void CashCount_Show(CashCountForm& f) override {
        form = &f;
        calls.push_back("Show");
    }
    void CashCount_Update(const CashCountForm&) override { ++updates; }
    void CashCount_Hide() override { calls.push_back("Hide"); }
    CashCountForm* form = nullptr;
    std::vector<std::string> calls;
    int updates = 0;
};

// The register the form hands back to when it ends.
class CountServices : public RegisterServices {
public:
    // A successful print is expected to call this exactly once. A cancel is expected not to call
    // it.
    void Count_Cash_Resume() override { calls.push_back("Count_Cash_Resume"); }
    std::vector<std::string> calls;
};

// Number pad keys by caption.
int Pad(const std::string& caption) {
    // Looks the caption up in the form's number pad captions. An unknown caption records a failure
    // and returns key 0, so the test still runs on.
    for (int k = 0; k < kCashNumberPadKeys; ++k)
        if (caption == CashCountCaptions::kNumberPad[static_cast<std::size_t>(k)]) return k;
    ADD_FAILURE() << "no key " << caption;
    return 0;
}

class CashCountTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        Reg().services = &services;
        CashCount_SetView(&view);
    }
    void TearDown() override {
        // Removes the view so no later test reaches this fixture's view after it is destroyed.
        CashCount_SetView(nullptr);
        ReportTest::TearDown();
    }
    // The form loaded; what its drawer kick sent to the printer is kept.
    CashCountForm& Open() {
        // This capture is scoped to the open, so drawerKick holds only what opening the form sent.
        // A capture a test starts later sees only its own output.
        PrinterCapture drawer;
        EXPECT_TRUE(CashCount_Open());
        drawerKick = drawer.bytes;
        EXPECT_NE(CashCount_Form(), nullptr);
        return *CashCount_Form();
    }
    void Keys(CashCountForm& f, const std::vector<std::string>& keys) {
        for (const std::string& k : keys) f.NumberPad_Click(Pad(k));
    }
    // The journal of the day: Ann (7) and Bob (8), and a record of another day.
    void Day() {
        // Ann has an opening of 100, a 'D' of 50, a paidout of 12.5 and a 'C' of -2. Bob has a 'B'
        // of 25. The 999 on 20261208 is expected never to count.
        Journal("20261209", "0800", 'O', "00000007", "100");
        Journal("20261209", "1000", 'D', "00000007", "50");
        Journal("20261209", "1100", 'B', "00000008", "25");
        Journal("20261209", "1200", 'P', "00000007", "12.5");
        Journal("20261209", "1300", 'C', "00000007", "-2");
        Journal("20261208", "1400", 'D', "00000007", "999");
    }

    RecordingView view;
    CountServices services;
    std::string drawerKick;
};

TEST_F(CashCountTest, WithoutAWindowNoFormOpens) {
    CashCount_SetView(nullptr);
    PrinterCapture printer;
    // With no view set, no form is loaded, no drawer kick is sent and the register is not resumed.
    EXPECT_FALSE(CashCount_Open());
    EXPECT_EQ(printer.bytes, "");  // the drawer stays shut
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(CashCountTest, LoadFillsTheSummaryFromTheJournalAndOpensTheDrawer) {
    Day();
    struct Case {
        std::int16_t mode;
        std::string deposits, opening, paidouts, overShort, total;
    };
    // Deposits are 50+25 = 75 in mode 1 and only Ann's 50 in mode 3. The total is an empty cash
    // box plus empty other collections less the 100 opening, so -$100.00.
    const Case cases[] = {
        {1, "$75.00", "$100.00", "$12.50", "-$2.00", "-$100.00"},  // every cashier
        {3, "$50.00", "$100.00", "$12.50", "-$2.00", "-$100.00"},  // Ann only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        services.calls.clear();
        view.calls.clear();
        Report_Prepare(static_cast<ReportKind>(c.mode), gReg.gDateText);
        CashCountForm& f = Open();
        EXPECT_TRUE(f.IsLoaded());
        EXPECT_EQ(view.calls, std::vector<std::string>{"Show"});
        EXPECT_EQ(drawerKick, "D\r\n");  // the drawer opened for the count
        EXPECT_TRUE(services.calls.empty());
        EXPECT_EQ(f.SummaryText(kCashInDrawer), "");
        EXPECT_EQ(f.SummaryText(kOtherCollections), "");
        EXPECT_EQ(f.SummaryText(kTotalDeposits), c.deposits);
        EXPECT_EQ(f.SummaryText(kOpeningClosing), c.opening);
        EXPECT_EQ(f.SummaryText(kPaidouts), c.paidouts);
        EXPECT_EQ(f.SummaryText(kOverShort), c.overShort);
        EXPECT_EQ(f.TotalText(), c.total);
        // Quantities start empty, and the pad starts on the first denomination, $100.
        for (int i = 0; i < kCashDenominations; ++i) EXPECT_EQ(f.QuantityText(i), "");
        EXPECT_TRUE(f.EntryToCash());
        EXPECT_EQ(f.CashIndex(), 0);
        EXPECT_EQ(f.SummaryIndex(), 0);
        // The report that follows covers the same date.
        EXPECT_EQ(gReport.gReportDate, "20261209");
    }
}

TEST_F(CashCountTest, AQuietDayLeavesItsBoxesEmpty) {
    // The only record is from another day, so every summary box stays empty and the total is
    // $0.00.
    Journal("20261208", "1400", 'O', "00000007", "40");
    Report_Prepare(ReportKind::Closing, gReg.gDateText);
    CashCountForm& f = Open();
    for (int i = 0; i < kCashSummaryBoxes; ++i) EXPECT_EQ(f.SummaryText(i), "") << i;
    EXPECT_EQ(f.TotalText(), "$0.00");
}

TEST_F(CashCountTest, DenominationValuesComeFromTheirCaptions) {
    // Six bills, then six coins. Value text drops trailing zeros, so $.10 reads ".1".
    const char* values[] = {"100", "50", "20", "10", "5", "1", "2", "1", ".25", ".1", ".05", ".01"};
    for (int i = 0; i < kCashDenominations; ++i) EXPECT_EQ(CashDenomination_Value(i).Text(), values[i]) << i;
}

TEST_F(CashCountTest, CashInDrawerIsTheSumOfQuantityTimesValue) {
    struct Case {
        std::vector<std::pair<int, std::string>> quantities;
        std::string shown;
    };
    // Worked sums: 2×$100 + 3×$.25 = $200.75, 999×$.01 = $9.99, 3×$.10 + 7×$.05 + 1×$.01 = $0.66.
    // With 999 of every kind, the values sum to 189.41, and 189.41×999 = 189,220.59. "007" is
    // 7×$10.
    const Case cases[] = {
        {{{0, "2"}, {8, "3"}}, "$200.75"},
        {{{11, "999"}}, "$9.99"},
        {{{9, "3"}, {10, "7"}, {11, "1"}}, "$0.66"},
        {{{0, "999"},
          {1, "999"},
          {2, "999"},
          {3, "999"},
          {4, "999"},
          {5, "999"},
          {6, "999"},
          {7, "999"},
          {8, "999"},
          {9, "999"},
          {10, "999"},
          {11, "999"}},
         "$189,220.59"},
        {{{3, "007"}}, "$70.00"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CashCountForm& f = Open();
        for (const auto& [i, q] : c.quantities) EXPECT_TRUE(f.Quantity_Typed(i, q));
        EXPECT_EQ(f.SummaryText(kCashInDrawer), c.shown);
        // The shown text must read back as the same amount CashTotal holds. The empty case relies
        // on "" reading as 0.
        EXPECT_EQ(f.CashTotal(), CashCount_Amount(c.shown).value());
    }
}

TEST_F(CashCountTest, TotalToWithdrawIsCashPlusOtherLessOpening) {
    Journal("20261209", "0800", 'O', "00000007", "100");
    // Only cash in drawer, other collections and the opening take part in the total. The 40
    // deposit and the 9 paidout do not.
    Journal("20261209", "1000", 'D', "00000007", "40");  // deposits take no part
    Journal("20261209", "1200", 'P', "00000007", "9");
    Report_Prepare(ReportKind::Closing, gReg.gDateText);
    CashCountForm& f = Open();
    f.Quantity_Typed(0, "2");
    f.Quantity_Typed(8, "3");
    EXPECT_TRUE(f.Summary_Typed(kOtherCollections, "50"));
    // 200.75 + 50 - 100 = 150.75.
    EXPECT_EQ(f.TotalText(), "$150.75");
    EXPECT_EQ(f.TotalToWithdraw(), Money::FromCents(15075));
    EXPECT_TRUE(f.Summary_Typed(kOpeningClosing, "$1,000.5"));
    // 200.75 + 50 - 1000.50 = -749.75.
    EXPECT_EQ(f.TotalText(), "-$749.75");
    EXPECT_TRUE(f.Summary_Typed(kCashInDrawer, "0.01"));
    // A typed cash-in-drawer amount replaces the counted sum: 0.01 + 50 - 1000.50 = -950.49.
    EXPECT_EQ(f.TotalText(), "-$950.49");
}

TEST_F(CashCountTest, NumberPadWritesIntoTheCurrentQuantityBox) {
    struct Case {
        const char* name;
        int box;
        std::vector<std::string> keys;
        std::string text;
    };
    // A quantity box takes at most three digits. "00" is refused whole when it would make four, so
    // "12" does not become "120". The point is ignored and leading zeros are kept.
    const std::vector<Case> cases = {
        {"digits", 2, {"1", "2"}, "12"},
        {"the point does nothing", 2, {"1", ".", "5"}, "15"},
        {"00", 4, {"3", "00"}, "300"},
        {"a fourth digit is refused", 0, {"1", "2", "3", "4"}, "123"},
        {"00 past three digits is refused", 0, {"1", "2", "00"}, "12"},
        {"leading zeros", 11, {"0", "00"}, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashCountForm& f = Open();
        f.Quantity_Click(c.box);
        Keys(f, c.keys);
        EXPECT_EQ(f.QuantityText(c.box), c.text);
        // Pad keys reach only the box that was clicked.
        for (int i = 0; i < kCashDenominations; ++i)
            if (i != c.box) {
                EXPECT_EQ(f.QuantityText(i), "");
            }
    }
}

TEST_F(CashCountTest, NumberPadWritesIntoTheCurrentSummaryBox) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string text;
    };
    // A summary box takes one point and at most two decimals. "00" is taken only when both
    // decimals are still free, and whole digits stop at six, below a million.
    const std::vector<Case> cases = {
        {"digits", {"1", "2", "00"}, "1200"},
        {"one point", {"1", ".", "5", "."}, "1.5"},
        {"two decimals", {"1", ".", "2", "5"}, "1.25"},
        {"no third decimal", {"1", ".", "2", "5", "9"}, "1.25"},
        {"00 as the two decimals", {"7", ".", "00"}, "7.00"},
        {"00 after one decimal is refused", {"7", ".", "5", "00"}, "7.5"},
        {"a point first", {".", "5"}, ".5"},
        {"a million is refused", {"9", "9", "9", "9", "9", "9", "9"}, "999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashCountForm& f = Open();
        f.Summary_Click(kOtherCollections);
        EXPECT_FALSE(f.EntryToCash());
        Keys(f, c.keys);
        EXPECT_EQ(f.SummaryText(kOtherCollections), c.text);
        // The other boxes are empty, so the total to withdraw is just this box's amount.
        EXPECT_EQ(f.TotalToWithdraw(), CashCount_Amount(c.text).value());
        for (int i = 0; i < kCashDenominations; ++i) EXPECT_EQ(f.QuantityText(i), "");
    }
}

TEST_F(CashCountTest, TypedAmountsThatAreNotPlainNumbersAreRefused) {
    struct Case {
        std::string text;
        bool accepted;
        std::string amount;  // what the box then reads as
    };
    // Accepted form: an optional minus, an optional "$" on either side of it, commas only in
    // groups of three, at most two decimals and less than a million. "", "." and "$" read as 0.
    const Case cases[] = {
        {"50", true, "50"},
        {"$1,234.50", true, "1234.5"},
        {"-12.5", true, "-12.5"},
        {"-$2.00", true, "-2"},
        {"$-3", true, "-3"},
        {"", true, "0"},
        {".", true, "0"},
        {"$", true, "0"},
        {"12abc", false, "7"},
        {"1e5", false, "7"},
        {" 5", false, "7"},
        {"5 ", false, "7"},
        {"1,23", false, "7"},
        {"1,2345", false, "7"},
        {"1234,567", false, "7"},
        {"1.234", false, "7"},
        {"1..2", false, "7"},
        {"--1", false, "7"},
        {"1000000", false, "7"},
        {"-1000000", false, "7"},
        {"999,999.99", true, "999999.99"},
        {"+5", false, "7"},
        {"5$", false, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CashCountForm& f = Open();
        // Seeds "7" so a refusal shows as the box still reading "7" and the total still 7.
        ASSERT_TRUE(f.Summary_Typed(kOtherCollections, "7"));
        EXPECT_EQ(f.Summary_Typed(kOtherCollections, c.text), c.accepted);
        EXPECT_EQ(f.SummaryText(kOtherCollections), c.accepted ? c.text : "7");
        EXPECT_EQ(f.TotalToWithdraw().Text(), c.amount);
    }
}

TEST_F(CashCountTest, TypedQuantitiesAreWholeNumbersUpToThreeDigits) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Digits only, at most three. Empty is accepted, and signs, points, blanks and letters are
    // refused.
    const Case cases[] = {{"0", true},   {"999", true}, {"", true},    {"1000", false}, {"1.5", false},
                          {"-1", false}, {"1a", false}, {" 1", false}, {"+2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CashCountForm& f = Open();
        ASSERT_TRUE(f.Quantity_Typed(5, "4"));
        EXPECT_EQ(f.Quantity_Typed(5, c.text), c.accepted);
        EXPECT_EQ(f.QuantityText(5), c.accepted ? c.text : "4");
    }
}

// Box 2 had 15×$20 = $300. Clicking its denomination empties it, leaving 4×$10 = $40, and moves
// the pad from the summary box back to the cash boxes.
TEST_F(CashCountTest, ADenominationKeyEmptiesItsBoxAndTakesThePad) {
    CashCountForm& f = Open();
    f.Quantity_Typed(2, "15");
    f.Quantity_Typed(3, "4");
    f.Summary_Click(kOtherCollections);
    f.Denomination_Click(2);
    EXPECT_EQ(f.QuantityText(2), "");
    EXPECT_EQ(f.QuantityText(3), "4");
    EXPECT_EQ(f.SummaryText(kCashInDrawer), "$40.00");
    EXPECT_EQ(f.CashIndex(), 2);
    EXPECT_TRUE(f.EntryToCash());
    EXPECT_EQ(f.LastBoxIndex(), 2);
    EXPECT_FALSE(f.LastBoxIsSummary());
    Keys(f, {"6"});
    EXPECT_EQ(f.QuantityText(2), "6");
    EXPECT_EQ(f.SummaryText(kOtherCollections), "");
}

TEST_F(CashCountTest, EnterMovesToTheNextDenominationAndWraps) {
    CashCountForm& f = Open();
    f.Summary_Click(kOtherCollections);
    // Enter goes on from the cash index of 0 to 1, even though a summary box had the pad.
    f.Enter_Key();
    EXPECT_TRUE(f.EntryToCash());
    EXPECT_EQ(f.CashIndex(), 1);
    for (int expected = 2; expected < kCashDenominations; ++expected) {
        f.Enter_Key();
        EXPECT_EQ(f.CashIndex(), expected);
        EXPECT_EQ(f.LastBoxIndex(), expected);
    }
    f.Enter_Key();  // after "$.01" back to "$100"
    EXPECT_EQ(f.CashIndex(), 0);
    EXPECT_FALSE(f.LastBoxIsSummary());
    Keys(f, {"5"});
    EXPECT_EQ(f.QuantityText(0), "5");
}

TEST_F(CashCountTest, EraseEmptiesTheBoxThatLastHadTheFocus) {
    Journal("20261209", "0800", 'O', "00000007", "100");
    Report_Prepare(ReportKind::Closing, gReg.gDateText);
    CashCountForm& f = Open();
    f.Quantity_Click(0);
    Keys(f, {"3"});
    f.Summary_Click(kOtherCollections);
    Keys(f, {"5", "0"});
    // 3×$100 + 50 other collections with no opening on this date is $350, but the opening of 100
    // is taken off, giving $250.00.
    EXPECT_EQ(f.TotalText(), "$250.00");
    f.Erase_Click();
    EXPECT_EQ(f.SummaryText(kOtherCollections), "");
    EXPECT_EQ(f.QuantityText(0), "3");
    EXPECT_EQ(f.TotalText(), "$200.00");
    // Erase acts on the box that last had the focus, so moving the focus changes which box is
    // cleared.
    f.Box_Focus(0, false);  // the cashier tabs back to "$100"
    f.Erase_Click();
    EXPECT_EQ(f.QuantityText(0), "");
    // After an erase, the cash box shows "$0.00" and not the empty text it opened with.
    EXPECT_EQ(f.SummaryText(kCashInDrawer), "$0.00");
    EXPECT_EQ(f.TotalText(), "-$100.00");
    f.Box_Focus(kOpeningClosing, true);
    f.Erase_Click();
    EXPECT_EQ(f.SummaryText(kOpeningClosing), "");
    EXPECT_EQ(f.TotalText(), "$0.00");
}

TEST_F(CashCountTest, PrintPrintsTheSlipAndResumesTheReport) {
    Day();
    Report_Prepare(ReportKind::Closing, gReg.gDateText);
    CashCountForm& f = Open();
    services.calls.clear();
    f.Quantity_Typed(0, "2");
    f.Quantity_Typed(8, "3");
    // The slip's total is 200.75 + 1,000.00 - 100.00 = 1,100.75. Deposits are Ann's 50 plus Bob's
    // 25 for the closing report.
    f.Summary_Typed(kOtherCollections, "$1,000");
    PrinterCapture cap;
    f.Print_Click();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    const std::string text = Readable(cap.bytes);
    const std::string expected = "\n<CASH SUMMARY>\n"
                                 "\n"
                                 "\n"
                                 "Denomination   Quantity Total\n"
                                 "------------   -------- -----\n"
                                 "BILLS:\n"
                                 "     $100         2         $200.00\n"
                                 "     $50                      $0.00\n"
                                 "     $20                      $0.00\n"
                                 "     $10                      $0.00\n"
                                 "     $5                       $0.00\n"
                                 "     $1                       $0.00\n"
                                 "COINS:\n"
                                 "$2                            $0.00\n"
                                 "$1                            $0.00\n"
                                 "$.25         3                $0.75\n"
                                 "$.10                          $0.00\n"
                                 "$.05                          $0.00\n"
                                 "$.01                          $0.00\n"
                                 "                             -----------\n"
                                 "                                 $200.75\n"
                                 "\n"
                                 "Cash In Drawer                    200.75\n"
                                 "Other Collections(+)            1,000.00\n"
                                 "Opening/Closing(-)                100.00\n"
                                 "                             -----------\n"
                                 "Total to Withdraw               1,100.75\n"
                                 "\n"
                                 "Total Deposits                     75.00\n"
                                 "Paidouts                           12.50\n"
                                 "Over / Short                       -2.00\n"
                                 "FC\n";  // feed and cut
    const std::size_t title = text.find("\n<CASH SUMMARY>");
    ASSERT_NE(title, std::string::npos) << text;
    // The character before the title's newline is also a newline, so the header ends with an empty
    // line.
    EXPECT_EQ(text.substr(title - 1, 1), "\n");  // the empty line under the heading
    EXPECT_NE(text.substr(0, title).find("MY STORE"), std::string::npos);
    EXPECT_EQ(text.substr(title, expected.size()), expected) << text;
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"Show", "Hide"}));
    EXPECT_EQ(services.calls, std::vector<std::string>{"Count_Cash_Resume"});
}

TEST_F(CashCountTest, EmptySummaryBoxesPrintBlanks) {
    CashCountForm& f = Open();
    PrinterCapture cap;
    f.Print_Click();
    const std::string text = Readable(cap.bytes);
    const std::string b(11, ' ');
    for (const char* label : {"Cash In Drawer", "Other Collections(+)", "Opening/Closing(-)", "Total Deposits",
                              "Paidouts", "Over / Short"}) {
        std::string line = label;
        // An empty summary box prints as its label padded to 29 columns, then 11 blanks in place
        // of an amount.
        line.resize(29, ' ');
        EXPECT_NE(text.find("\n" + line + b + "\n"), std::string::npos) << label << "\n" << text;
    }
    // Total to Withdraw prints 0.00 even when every box is empty.
    EXPECT_NE(text.find("\nTotal to Withdraw                   0.00\n"), std::string::npos) << text;
}

TEST_F(CashCountTest, APrinterThatDoesNotOpenKeepsTheFormUp) {
    CashCountForm& f = Open();
    services.calls.clear();
    f.Quantity_Typed(1, "1");
    gSettings.gPrinterType = PrinterType::Off;
    // Off together with a lost printer counts as a failed open. Off alone ends the count, as the
    // next test shows.
    gPrint.gPrinterLost = true;  // the spooler printer was lost for the run
    f.Print_Click();
    EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.QuantityText(1), "1");
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(view.calls, std::vector<std::string>{"Show"});
    // Back in order: PRINT again ends the count.
    gPrint.gPrinterLost = false;
    gSettings.gPrinterType = PrinterType::Com1;
    PrinterCapture cap;
    f.Print_Click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_NE(cap.bytes.find("CASH SUMMARY"), std::string::npos);
    EXPECT_EQ(services.calls, std::vector<std::string>{"Count_Cash_Resume"});
}

TEST_F(CashCountTest, WithPrintingSwitchedOffPrintEndsTheCount) {
    CashCountForm& f = Open();
    services.calls.clear();
    gSettings.gPrinterType = PrinterType::Off;
    PrinterCapture cap;
    f.Print_Click();
    EXPECT_TRUE(cap.bytes.empty());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(services.calls, std::vector<std::string>{"Count_Cash_Resume"});
}

TEST_F(CashCountTest, CancelShowsTheRegisterWithoutAReport) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Report_Prepare(ReportKind::Cashier, gReg.gDateText);
        // Hides the register and fills its entry box so the test can see that cancelling shows the
        // register again and clears the box.
        screen.SetVisible(kRegisterForm, false);
        screen.SetText(kEntryBox, "123");
        CashCountForm& f = Open();
        services.calls.clear();
        view.calls.clear();
        f.Quantity_Typed(0, "4");
        PrinterCapture cap;
        if (escape)
            f.Escape_Key();
        else
            f.Cancel_Click();
        EXPECT_TRUE(cap.bytes.empty());
        EXPECT_FALSE(f.IsLoaded());
        EXPECT_EQ(view.calls, std::vector<std::string>{"Hide"});
        EXPECT_TRUE(services.calls.empty());
        EXPECT_TRUE(screen.Visible(kRegisterForm));
        EXPECT_EQ(screen.Text(kEntryBox), "");
        EXPECT_EQ(gReport.gReportDate, "");
        Open_FileActivity();  // nothing was written
        // The journal is expected to read 1 as its last record number after reopening, with
        // nothing appended by the count.
        EXPECT_EQ(gData.gLastActivityRecord, 1);
        gData.activity.Close();
    }
}

}  // namespace
}  // namespace tarvo
