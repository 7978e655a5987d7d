// The report heading and the stock-count printouts (count-start slip, item
// tickets) as the printer receives them: golden bytes through the capture
// backend, a parallel port file that fails and comes back, the on-screen
// panel, and the spooler of a private print server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "log_events.h"
#include "print/count_tickets.h"
#include "print/cups_fixture.h"
#include "print/devices.h"
#include "print/print_golden.h"
#include "print/printer_output.h"
#include "print/report_header.h"
#include "register/register_fixture.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace print_golden;

// Alias for kOpen, the initialise sequence that starts a printout which opens the port; the
// count-start slip expects it, while tickets that follow the slip or stand alone start without it.
const std::string& kInit = kOpen;

// Each test starts from a fresh print state, report-heading state and a zero running total, with
// one cashier and one manager, a fixed terminal and date, and a printer type other than Off so
// that the print routines produce bytes.
class CountTicketTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
        // These globals outlive a test, so they are reset here; gCountRunningTotal in particular
        // keeps adding up across every ticket printed.
        gPrint = PrintState{};
        gReportHeader = ReportHeaderState{};
        gCountRunningTotal = Money();
        gTerminalNumber = "1234567";
        gSettings.gTerminalDescription = "Front counter";
        // The blank entries do not print as lines of their own: Heading expects only the two
        // filled lines, followed by one blank line.
        gSettings.gHeaderLine = {"MY STORE", "", "12 Quay Street", "", ""};
        gReg.gDateText = "09/December/2026";
        gData.CashierTable.push_back(CashierRow{"00000007", "77", "Ann", 1});
        gData.ManagerTable.push_back(ManagerRow{"00000009", "9999", "Max", "111"});
        // Index 1 names the single row of each table; index 0, or an index past the table, prints
        // no name for that role.
        gReg.gCashierIndex = 1;
        gReg.gManagerIndex = 1;
        UseReadableCodes();
        gSettings.gPrinterType = PrinterType::Com1;
    }
    // Ends any capture and abandons any printout a test left open before the base fixture tears
    // down, so the next test starts with no open port.
    void TearDown() override {
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        Printer_Abandon();
        RegisterTest::TearDown();
    }
    // The counted item, as the stock count leaves it in sale line 1.
    void Counted(const char* key, const char* description, double quantity, const char* price, const char* extension) {
        TestSale().lines[1].key = key;
        TestSale().lines[1].description = description;
        TestSale().lines[1].quantity = quantity;
        TestSale().lines[1].unitPrice = *Money::Parse(price);
        TestSale().lines[1].extension = *Money::Parse(extension);
    }
    // The log file is named after gTerminalNumber as SetUp sets it.
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }

    TestDir dir;
};

// The heading lines down to the terminal description, with the date given.
std::string Heading(const std::string& date) {
    // The description line is indented 10 blanks, the width of the "Terminal: " label, so it lines
    // up under the terminal number.
    return L("MY STORE") + L("12 Quay Street") + L("") + L("Date:     " + date) + L("Time:     10:30") +
           L("Terminal: 1234567") + L(B(10) + "Front counter");
}
// The heading for the date that SetUp puts in gReg.gDateText.
const std::string kHeading = Heading("09/December/2026");

// ------------------------------------------------------------ heading ----

TEST_F(CountTicketTest, ReportHeadingNamesWhoIsOnDutyInTheTerminalLanguage) {
    // language 1 gives English labels and 2 gives French ("Heure", "Commis"); wide 0 or 1 picks a
    // closing rule of 40 or 54 columns.
    struct Case {
        const char* name;
        int language;
        int wide;
        std::int32_t manager, cashier;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"manager and cashier", 1, 0, 1, 1, kHeading + L("Manager:  Max") + L("Cashier:  Ann") + Rule(40)},
        {"nobody, wide paper", 1, 1, 0, 0, kHeading + Rule(54)},
        {"an index beyond the tables prints no name", 1, 0, 5, 9, kHeading + Rule(40)},
        {"French labels", 2, 0, 1, 1,
         L("MY STORE") + L("12 Quay Street") + L("") + L("Date:     09/December/2026") + L("Heure:    10:30") +
             L("Terminal: 1234567") + L(B(10) + "Front counter") + L("Manager:  Max") + L("Commis:   Ann") + Rule(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gLanguage = static_cast<std::int16_t>(c.language);
        gSettings.gWidePaper = static_cast<std::int16_t>(c.wide);
        gReg.gManagerIndex = c.manager;
        gReg.gCashierIndex = c.cashier;
        PrinterCapture cap;
        // Set before the open and again before the close; with it set the captured bytes hold only
        // the heading, with neither kOpen nor kClose around it.
        gPrint.gPrintNoInit = true;
        Printer_Open();
        ReportHeader_Print(gReg.gDateText);
        gPrint.gPrintNoInit = true;
        Printer_Close(true);
        // In the third case, indexes 5 and 9 point past one-row tables, so neither name line
        // appears and the heading runs straight into the rule.
        EXPECT_EQ(cap.bytes, c.expected);
    }
}

// The report-date flag applies to one heading only: the first heading prints the report date and
// clears the flag, and the second falls back to the terminal date.
TEST_F(CountTicketTest, ReportDateIsPrintedForOneHeadingOnly) {
    // With manager index 0, each heading carries only the cashier line.
    gReg.gManagerIndex = 0;
    gReportHeader.gHeaderUseReportDate = true;
    gReportHeader.gReportDateText = "30/November/2026";
    PrinterCapture cap;
    gPrint.gPrintNoInit = true;
    Printer_Open();
    ReportHeader_Print(gReg.gDateText);
    EXPECT_FALSE(gReportHeader.gHeaderUseReportDate);
    ReportHeader_Print(gReg.gDateText);
    EXPECT_EQ(cap.bytes,
              Heading("30/November/2026") + L("Cashier:  Ann") + Rule(40) + kHeading + L("Cashier:  Ann") + Rule(40));
}

// ------------------------------------------------------------ tickets ----

TEST_F(CountTicketTest, CountStartSlipStaysOpenUntilTheFirstTicket) {
    PrinterCapture cap;
    // The slip opens the printout and leaves it open: it ends with a blank line, with no closing
    // sequence.
    PhysicalStart_Print(gReg.gDateText);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    const std::string slip = kInit + kHeading + L("Manager:  Max") + L("Cashier:  Ann") + Rule(40) +
                             L("Physical Inventory Count Started") + Rule(40) + L("");
    EXPECT_EQ(cap.bytes, slip);  // no feed, no cut: the count goes on

    // A worked case: a unit price of 5 and an extension of 5.
    Counted("APPLE", "Apple", 1, "5", "5");
    // The ticket continues the slip's printout, so no kOpen comes between them, and it closes the
    // printout with kClose.
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    // Narrow columns: key 13, description 20, quantity right-aligned in 6; then "@" with the price
    // right-aligned in 11 including "=", the extension in 11, and the running total in 15.
    EXPECT_EQ(cap.bytes, slip + L("APPLE" + B(8) + "Apple" + B(15) + B(5) + "1") +
                             L("@" + B(6) + "$5.00=" + B(6) + "$5.00" + B(10) + "$5.00") + Rule(40) + kClose);
    EXPECT_EQ(gCountRunningTotal, *Money::Parse("5"));
}

// Running total, traced: 0 + 6.25 = 6.25, then 6.25 - 40 = -33.75, then -33.75 + 3,703,701 =
// 3,703,667.25; the last figure on each ticket is that total.
TEST_F(CountTicketTest, TicketsCarryTheRunningTotalOnBothPaperWidths) {
    struct Item {
        const char* key;
        const char* description;
        double quantity;
        const char* price;
        const char* extension;
    };
    // The last item's figures are wider than their fields: they print whole.
    const std::vector<Item> items = {
        {"4006381333931", "Pencils, box of twelve", 0.5, "12.50", "6.25"},
        {"BOOK", "Book", -2, "20", "-40"},
        {"LOOM", "Loom", 3, "1234567", "3703701"},
    };
    struct Case {
        const char* name;
        int wide;
        std::vector<std::string> lines;  // line 1 of each ticket
    };
    // Narrow paper cuts the 22-character description to 20 because the 13-character key fills its
    // field; wide paper uses fields of 16, 30 and 8 and prints it whole. A quantity of 0.5 prints
    // as ".5".
    const std::vector<Case> cases = {
        {"narrow",
         0,
         {"4006381333931Pencils, box of twel" + B(4) + ".5", "BOOK" + B(9) + "Book" + B(16) + B(4) + "-2",
          "LOOM" + B(9) + "Loom" + B(16) + B(5) + "3"}},
        {"wide",
         1,
         {"4006381333931" + B(3) + "Pencils, box of twelve" + B(8) + B(6) + ".5",
          "BOOK" + B(12) + "Book" + B(26) + B(6) + "-2", "LOOM" + B(12) + "Loom" + B(26) + B(7) + "3"}},
    };
    // The amount line is the same on both widths; in the third row, "$1,234,567.00" and
    // "$3,703,701.00" take 13 characters, more than their 11-column fields, so they print without
    // leading blanks.
    const std::vector<std::string> amounts = {
        "@" + B(5) + "$12.50=" + B(6) + "$6.25" + B(10) + "$6.25",
        "@" + B(5) + "$20.00=" + B(4) + "$-40.00" + B(8) + "$-33.75",
        "@$1,234,567.00=$3,703,701.00" + B(2) + "$3,703,667.25",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gWidePaper = static_cast<std::int16_t>(c.wide);
        // The total is reset for each case because it accumulates across tickets.
        gCountRunningTotal = Money();
        PrinterCapture cap;
        std::string expected;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            Counted(it.key, it.description, it.quantity, it.price, it.extension);
            Item_PrintLine(TestSale().lines[1]);
            EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
            // No initialise sequence; each ticket is fed and cut.
            expected += L(c.lines[i]) + L(amounts[i]) + Rule(c.wide ? 54 : 40) + kClose;
        }
        EXPECT_EQ(cap.bytes, expected);
        EXPECT_EQ(gCountRunningTotal, *Money::Parse("3703667.25"));
    }
}

// With the printer Off, both routines overwrite the NotClosed status with Printed and send no
// bytes.
TEST_F(CountTicketTest, PrinterOffPrintsNothingAndSetsStatusZero) {
    gSettings.gPrinterType = PrinterType::Off;
    gPrint.gPrintStatus = PrintStatus::NotClosed;
    PrinterCapture cap;
    PhysicalStart_Print(gReg.gDateText);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    gPrint.gPrintStatus = PrintStatus::NotClosed;
    Counted("APPLE", "Apple", 1, "5", "5");
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(cap.bytes, "");
}

// LPT1 is first mapped to a path in a folder that does not exist, so the open fails with NotOpened
// and a log entry; the item is still added to the running total.
TEST_F(CountTicketTest, TicketOnAPrinterThatFailsIsStatusOneAndTheTotalKeepsCounting) {
    const std::string file = dir.Write("lp.out", "");
    // The device map file pairs a port name with the path to write to.
    dir.Write(kDeviceMapFile, "LPT1=" + (dir / "missing/lp0") + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    Counted("APPLE", "Apple", 1, "5", "5");
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_NE(Log().find("Printer_Open: HandlerPrinterOpen, Unable to open printer port"), std::string::npos);

    // The printer is back: the next ticket's total still holds the first item.
    dir.Write(kDeviceMapFile, "LPT1=" + file + "\n");
    Counted("BOOK", "Book", 2, "10", "20");
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    // The second ticket alone reaches the file, without kOpen; its total of 25.00 is the 5 from
    // the failed ticket plus this ticket's 20.
    EXPECT_EQ(dir.Read("lp.out"), L("BOOK" + B(9) + "Book" + B(16) + B(5) + "2") +
                                      L("@" + B(5) + "$10.00=" + B(5) + "$20.00" + B(9) + "$25.00") + Rule(40) +
                                      kClose);
}

// In print-to-screen mode the ticket goes to the kPrintout panel instead of the port: it is
// appended to the text already there, the close shows the panel and clears the flag, and nothing
// is captured.
TEST_F(CountTicketTest, TicketInPrintToScreenModeAddsToThePanelAndShowsIt) {
    gSettings.gPrinterType = PrinterType::Com1;
    screen.SetText(kPrintout, "Slip\r\n");
    gPrint.gPrintToScreen = true;
    PrinterCapture cap;
    Counted("APPLE", "Apple", 1, "5", "5");
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    // The panel is not cleared first; it is shown by the close.
    EXPECT_EQ(screen.Text(kPrintout), "Slip\r\n" + L("APPLE" + B(8) + "Apple" + B(15) + B(5) + "1") +
                                          L("@" + B(6) + "$5.00=" + B(6) + "$5.00" + B(10) + "$5.00") + Rule(40));
    EXPECT_TRUE(screen.Visible(kPrintout));
    EXPECT_FALSE(gPrint.gPrintToScreen);
    EXPECT_EQ(cap.bytes, "");
}

// ------------------------------------------------------------ spooler ----

using CountTicketSpoolerTest = CupsSpoolerTest<CountTicketTest>;

// On the spooler the slip and the ticket arrive as separate jobs, with plain newline line ends;
// manager index 0 leaves the manager line out of the slip's heading.
TEST_F(CountTicketSpoolerTest, SlipAndEachTicketArriveAsJobsOfTheirOwn) {
    gSettings.gPrinterType = PrinterType::Spooler;
    gReg.gManagerIndex = 0;
    PhysicalStart_Print(gReg.gDateText);
    // ASSERT stops the test here if the slip failed, so ReceiveJob does not wait its full poll
    // timeout for a job that will never come.
    ASSERT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    Counted("APPLE", "Apple", 1, "5", "5");
    Item_PrintLine(TestSale().lines[1]);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    // The slip is sent when the first ticket starts: no feed or cut.
    EXPECT_EQ(ReceiveJob(), "@\nMY STORE\n12 Quay Street\n\nDate:     09/December/2026\nTime:     10:30\n"
                            "Terminal: 1234567\n" +
                                B(10) + "Front counter\nCashier:  Ann\n" + std::string(40, '-') +
                                "\nPhysical Inventory Count Started\n" + std::string(40, '-') + "\n\n");
    // A ticket on the spooler: no initialise, no feed, no cut.
    EXPECT_EQ(ReceiveJob(), "APPLE" + B(8) + "Apple" + B(15) + B(5) + "1\n@" + B(6) + "$5.00=" + B(6) + "$5.00" +
                                B(10) + "$5.00\n" + std::string(40, '-') + "\n");
}

}  // namespace
}  // namespace tarvo
