/*
 * Tests four register screen actions against a temporary program folder: File_Read turns
 * comma-separated lines of QZFile into sale lines, Count_Cash holds back the cashier report until
 * Count_Cash_Resume, Print_Screen prints the sale through the register services, and
 * Mode_PriceChange_Activate clears the price-change panel. The fixture resets gData, points
 * Reg().services at a FakeServices that gathers printed text into lines, sets the terminal paths
 * under the temporary folder and opens the program log there. Later checks read that log back
 * through Log(). PrintScreenTest adds a fixed clock, a logged-in cashier and an LPT1 printer on
 * top of the fixture.
 */
#include "register/screen_actions.h"
#include "register/count_window.h"
#include "screen/controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/line_reader.h"
#include "config/constants.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/lookups.h"
#include "log_events.h"
#include "office/cash_count.h"
#include "office/report_state.h"
#include "print/devices.h"
#include "print/printer_output.h"
#include "register_fixture.h"
#include "sale/sale_shown.h"
#include "sale/sale_view.h"
#include "screen/messages.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// The message line, where these actions report their outcome to the cashier.
const ControlId kMessageLine{Control::txtCIA, 0};
const ControlId kTotalCell{Control::Rt_Total, 0};

// The printer as far as these actions see them.
class FakeServices : public RegisterServices {
public:
    // printer: the texts sent, joined into printed lines
    void Printer_Open() override {
        // The open status is copied into gPrint so that PrintStatus() returns it; opening with
        // NotOpened makes Print_Screen send no lines at all.
        ++opens;
        gPrint.gPrintStatus = openStatus;  // the printer's outcome, where the register reads it
    }
    // Texts are joined in current until a call with newLine 1 ends the line; every call is
    // expected to pass code 0.
    void Printer_Line(int newLine, int code, const std::string& text) override {
        EXPECT_EQ(code, 0);
        current += text;
        if (newLine == 1) {
            printed.push_back(current);
            current.clear();
            // With failAfterLines 5, the status turns to NotOpened once the four header lines and
            // the first sale line are printed, and Print_Screen stops there.
            if (static_cast<int>(printed.size()) == failAfterLines) gPrint.gPrintStatus = PrintStatus::NotOpened;
        }
    }
    // Records the closeHandle flag of each close, so the count of closes is checked too.
    void Printer_Close(bool closeHandle) override { closes.push_back(closeHandle); }
    tarvo::PrintStatus PrintStatus() const override { return gPrint.gPrintStatus; }

    int opens = 0;
    tarvo::PrintStatus openStatus = tarvo::PrintStatus::Printed;
    // -1 never equals a line count, so by default the status never changes during printing.
    int failAfterLines = -1;
    std::vector<std::string> printed;
    std::string current;
    std::vector<bool> closes;
};

class ScreenActionsTest : public RegisterTest {
protected:
    // Services, paths and the log are set before each test, and the terminal number 1234567
    // matches the file names used by Products and Log().
    void SetUp() override {
        RegisterTest::SetUp();
        Data_Reset(gData);
        Reg().services = &fake;
        Reg().programFolder = dir.Path();
        MessageTimers_Connect(TimedMessage_Closed);
        SetTerminalPaths(gConstants.paths, dir.Path(), "1234567");
        std::filesystem::create_directories(dir / "Data");
        std::filesystem::create_directories(dir / "Files");
        ProgramLog().Open(dir / "Files/1234567.LOG");
        gData.gClientRecNo = 1;  // the sale has its client, so products may be sold
    }
    // The count view is cleared first, because a test may register a CountWindow that is local to
    // it and gone once the test returns.
    void TearDown() override {
        CashCount_SetView(nullptr);
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    // The product working file with these keys (sorted), key at column 12,
    // each at $2.00 (column 100).
    void Products(std::vector<std::string> keys) {
        ASSERT_TRUE(gData.products.Open(dir / "Data/1234567.PRD", 275, true));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::string rec(273, ' ');
            // Offset 11 puts the key at column 12 and offset 99 puts the price at column 100, in
            // records numbered from 1.
            rec.replace(11, keys[i].size(), keys[i]);
            rec.replace(99, 4, "2.00");
            ASSERT_TRUE(gData.products.Write(static_cast<std::int64_t>(i + 1), rec));
        }
        // The count tells the lookups how many product records exist; the keys must be given
        // already sorted.
        gData.gProductCount = static_cast<std::int32_t>(keys.size());
    }
    // A product entered at the register only (the new-product file).
    void NewProduct(const std::string& key) {
        // The key is written to record 2 of the .NWP file; the 7777 case shows that a product
        // found only here is not added to the sale.
        WorkFile f;
        ASSERT_TRUE(f.Open(gConstants.paths.gDataPath + ".NWP", 300, true));
        ASSERT_TRUE(f.Write(1, "2       "));
        ASSERT_TRUE(f.Write(2, "  " + key));
    }
    // QZFile is written into the program folder, which is where File_Read looks for it.
    void CodeFile(const std::string& text) { dir.Write("QZFile", text); }

    std::vector<std::pair<std::string, double>> Lines() const {
        std::vector<std::pair<std::string, double>> v;
        // Sale lines are numbered from 1 to itemCount.
        for (int i = 1; i <= TestSale().itemCount; ++i)
            v.emplace_back(TestSale().lines[i].key, TestSale().lines[i].quantity);
        return v;
    }
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }

    FakeServices fake;
    TestDir dir;
};

// ---- File_Read --------------------------------------------------------------------

TEST_F(ScreenActionsTest, CodeFileLinesBecomeSaleLines) {
    Products({"1234", "5678"});
    NewProduct("7777");
    // A line needs a first field that may be empty, the key, a quantity and a comma after it;
    // fields after that comma are ignored. The quantity must be a positive number and is rounded,
    // so 2.6 becomes 3.
    struct Case {
        const char* line;
        bool added;
        double quantity;
    } cases[] = {
        {"x,1234,3,", true, 3},
        {"1234,3", false, 0},    // two fields only
        {"x,1234,3", false, 0},  // no comma after the quantity
        {"x,1234,0,", false, 0},
        {"x,1234,-2,", false, 0},
        {"x,1234,2.6,", true, 3},  // rounded to a whole number
        {"x,5678,1,anything,after", true, 1},
        {",5678,12,", true, 12},
        {"x,9999,1,", false, 0},  // no such product
        {"x,7777,1,", false, 0},  // only among the new products: no record to read
        {"x,1234,abc,", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty sale, so at most the one line of that case can be there.
        TestSale() = SaleState{};
        // CRLF is appended so that each case is a whole line of the file.
        CodeFile(std::string(c.line) + "\r\n");
        File_Read(CurrentSale());
        if (c.added) {
            ASSERT_EQ(TestSale().itemCount, 1) << c.line;
            EXPECT_EQ(TestSale().lines[1].quantity, c.quantity) << c.line;
        } else {
            EXPECT_EQ(TestSale().itemCount, 0) << c.line;
        }
    }
}

TEST_F(ScreenActionsTest, CodeFileIsReadToTheEndThenTotalledAndShown) {
    Products({"1234", "5678"});
    // CRLF, a bare LF and a last line with no ending are all read, while the line without commas
    // is skipped.
    CodeFile("a,1234,2,\r\nbad line\r\nb,5678,4,\nc,1234,1,");
    gReg.gMessageCounter = 0;
    // The message shown before reading is expected to be cleared once the file has been read.
    MessageLine_Show("Reading", 0);
    File_Read(CurrentSale());
    EXPECT_EQ(Lines(), (std::vector<std::pair<std::string, double>>{{"1234", 2}, {"5678", 4}, {"1234", 1}}));
    EXPECT_EQ(screen.Text(kTotalCell), "$14.00");  // 7 at $2.00, totalled once the file is read
    // Receipt rows are indexed by line number, so row 3 shows number 3 and row 2 shows the
    // quantity 4 of the 5678 line.
    EXPECT_EQ(screen.Text({Control::Rt_Number, 3}), "3");
    EXPECT_EQ(screen.Text({Control::Rt_Quantity, 2}), "4");
    EXPECT_EQ(screen.Text(kMessageLine), "");
    EXPECT_EQ(TestSale().lineKind, "P");
}

// With nothing to read, the sale is left as it was and the receipt is still drawn from the
// existing line.
TEST_F(ScreenActionsTest, EmptyCodeFileOnlyRepaintsTheReceipt) {
    TestSale().itemCount = 1;
    TestSale().lines[1].description = "Already here";
    CodeFile("");
    File_Read(CurrentSale());
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(screen.Text({Control::Rt_Description, 1}), "Already here");
}

TEST_F(ScreenActionsTest, QuantityThatDoesNotFitIsSkippedAndLogged) {
    Products({"1234"});
    // 40000 and -40000 do not fit and are skipped, while 32767 fits and is sold.
    CodeFile("x,1234,40000,\r\nx,1234,-40000,\r\nx,1234,32767,\r\n");
    File_Read(CurrentSale());
    EXPECT_EQ(Lines(), (std::vector<std::pair<std::string, double>>{{"1234", 32767}}));
    std::string log = Log();
    EXPECT_NE(log.find("QZFile line 1 skipped, quantity does not fit: x,1234,40000,"), std::string::npos);
    EXPECT_NE(log.find("QZFile line 2 skipped, quantity does not fit: x,1234,-40000,"), std::string::npos);
    // Each skipped line gives one log entry numbered by its line in the file; the accepted line
    // adds nothing, hence two lines.
    EXPECT_EQ(SplitLines(log).size(), 2u);
}

TEST_F(ScreenActionsTest, LineTheSaleEngineRefusesLeavesTheLastLineAlone) {
    Products({"1234"});
    // A sale of 400 lines takes no more.
    TestSale().itemCount = 400;
    // The last line is filled in so the test can show that the refused line neither replaces nor
    // changes it.
    TestSale().lines[400].key = "earlier";
    TestSale().lines[400].quantity = 1;
    CodeFile("x,1234,5,\r\n");
    File_Read(CurrentSale());
    EXPECT_EQ(TestSale().itemCount, 400);
    EXPECT_EQ(TestSale().lines[400].key, "earlier");
    EXPECT_EQ(TestSale().lines[400].quantity, 1);
}

TEST_F(ScreenActionsTest, MissingOrUnreadableCodeFileIsReported) {
    // The message names the full path of QZFile in the program folder and stays for 3000 ms.
    const std::string expected = dir.Path() + "/QZFile Not Found";
    screen.SetText(kTotalCell, "before");
    // missing
    File_Read(CurrentSale());
    EXPECT_EQ(screen.Text(kMessageLine), expected);
    EXPECT_EQ(timers.Interval(TimerId::CIA), 3000);
    EXPECT_EQ(screen.Text(kTotalCell), "before");  // nothing totalled
    // a folder in its place: opens, cannot be read
    std::filesystem::create_directories(dir / "QZFile");
    // The line is blanked first so the second check shows that the message was written again.
    MessageLine_Show("", 0);
    File_Read(CurrentSale());
    EXPECT_EQ(screen.Text(kMessageLine), expected);
    EXPECT_EQ(screen.Text(kTotalCell), "before");  // nothing totalled
    EXPECT_EQ(TestSale().itemCount, 0);
}

// ---- Count_Cash ----------------------------------------------------------------------

TEST_F(ScreenActionsTest, CashCountHidesTheRegisterUntilTheReportIsPrinted) {
    CountWindow window;
    CashCount_SetView(&window);
    // The device map points COM1 at a path that does not exist; a PrinterCapture is made only in
    // cases where the printer answers.
    dir.Write(kDeviceMapFile, "COM1=" + (dir / "unplugged") + "\n");
    gReg.gBusinessDate = "20261209";
    gReg.gDateText = "09/Dec/2026";
    struct Case {
        PrinterType printerType;
        bool printerAnswers;  // else its port cannot be opened (nothing plugged into COM1)
        const char* message;
    } cases[] = {{PrinterType::Com1, true, "Printing Completed"},
                 {PrinterType::Com1, false, "Printer Error, Unable to Print"},
                 // Printing switched off: nothing was printed, and the cashier is told why.
                 {PrinterType::Off, false, "Printer is Deactivated Through Setting"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        gSettings.gPrinterType = c.printerType;
        // A cashier report is prepared again for each case, so each Count_Cash has a report to
        // print.
        Report_Prepare(ReportKind::Cashier, gReg.gDateText);
        std::optional<PrinterCapture> printer;
        if (c.printerAnswers) printer.emplace();
        // shown is reset so that each case proves Count_Cash showed the window again.
        window.shown = false;
        Count_Cash();
        EXPECT_TRUE(window.shown);
        EXPECT_FALSE(screen.Visible(kRegisterForm));
        if (printer) {
            EXPECT_EQ(printer->bytes.find("CASHIER REPORT"), std::string::npos);  // not yet
        }
        // Resuming brings the register back and only then prints the report and shows its outcome.
        Count_Cash_Resume();
        EXPECT_TRUE(screen.Visible(kRegisterForm));
        if (printer) {
            EXPECT_NE(printer->bytes.find("CASHIER REPORT\r\n"), std::string::npos) << printer->bytes;
            EXPECT_NE(printer->bytes.find("Date:     09/Dec/2026\r\n"), std::string::npos) << printer->bytes;
        }
        EXPECT_EQ(screen.Text(kMessageLine), c.message);
        // Every outcome, including printing turned off, stays on the message line for 5000 ms.
        EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
    }
}

// No count view is registered here, so Count_Cash prints straight away and the register form stays
// visible.
TEST_F(ScreenActionsTest, WithoutACountFormTheReportIsPrintedAtOnce) {
    gSettings.gPrinterType = PrinterType::Com1;
    gReg.gBusinessDate = "20261209";
    gReg.gDateText = "09/Dec/2026";
    Report_Prepare(ReportKind::Cashier, gReg.gDateText);
    PrinterCapture printer;
    Count_Cash();
    EXPECT_TRUE(screen.Visible(kRegisterForm));
    EXPECT_NE(printer.bytes.find("CASHIER REPORT\r\n"), std::string::npos) << printer.bytes;
    EXPECT_EQ(screen.Text(kMessageLine), "Printing Completed");
}

// ---- Print_Screen ----------------------------------------------------------------------

class PrintScreenTest : public ScreenActionsTest {
protected:
    void SetUp() override {
        ScreenActionsTest::SetUp();
        gSettings.gPrinterType = PrinterType::Lpt1;
        gTerminalNumber = "1234567";
        // The clock gives the 07:05 time line, and cashier index 1 gives the Cashier line for
        // Marie.
        clock.Set(LocalTime{2026, 12, 9, 7, 5, 0});
        gData.CashierTable.push_back(CashierRow{"0001", "11", "Marie", 1});
        gData.gCashierCount = 1;
        gReg.gCashierIndex = 1;
    }
    int Add(const std::string& key, double quantity, const char* price, const std::string& description) {
        // Adds a line at itemCount + 1 and returns its number; the price string must parse,
        // because the result of Money::Parse is dereferenced.
        int i = ++TestSale().itemCount;
        TestSale().lines[i].key = key;
        TestSale().lines[i].quantity = quantity;
        TestSale().lines[i].unitPrice = *Money::Parse(price);
        TestSale().lines[i].description = description;
        return i;
    }
};

TEST_F(PrintScreenTest, PrintsHeaderLinesAndFourEmptyLines) {
    int i = Add("1234", 3, "5", "Milk 2L");
    TestSale().lines[i].hasNote = true;
    TestSale().lines[i].note = "bring back the crate";
    // The key is cut to 16 characters and the 45-character description to 39, while "Milk 2L" is
    // padded to 39.
    Add("ABCDEFGHIJKLMNOPQRSTU", 12, "1234.56", std::string(45, 'D'));
    Print_Screen(TestSale());
    // Each sale line is its 5-wide number, 16-wide key, quantity and price, followed by a
    // description line and then the note line where hasNote is set.
    std::vector<std::string> expected{
        "Time:     07:05",
        "Terminal: 1234567",
        "Cashier:  Marie",
        "",
        "1    1234            3$5.00",
        "Milk 2L" + std::string(32, ' '),
        "bring back the crate",
        "2    ABCDEFGHIJKLMNOP121,234.56",
        std::string(39, 'D'),
        "",
        "",
        "",
        "",
    };
    EXPECT_EQ(fake.printed, expected);
    EXPECT_EQ(fake.current, "");
    // The printer is closed once, with closeHandle true, after the four empty lines.
    EXPECT_EQ(fake.closes, std::vector<bool>{true});
}

TEST_F(PrintScreenTest, PriceKeepsItsDigitsAndSign) {
    // Where the dollar sign would make the price too long it is dropped, as for 1234.56; in these
    // cases digits and the minus sign are kept, so a longer price is printed in full.
    struct Case {
        const char* price;
        const char* printed;
    } cases[] = {
        {"5", "$5.00"},
        {"0.5", "$.50"},
        {"1234.56", "1,234.56"},     // the dollar sign gives way
        {"12345.67", "$12,345.67"},  // a digit would be lost: printed whole
        {"-1234.56", "-$1,234.56"},  // the sign would be lost: printed whole
        {"-5", "-$5.00"},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        fake.printed.clear();
        Add("1", 1, c.price, "x");
        Print_Screen(TestSale());
        ASSERT_GE(fake.printed.size(), 5u);
        const std::string& line = fake.printed[4];
        // Skips the 5-wide number, the 16-wide key and the one-digit quantity to reach the price.
        EXPECT_EQ(line.substr(std::string("1    ").size() + 16 + 1), c.printed) << c.price;
    }
}

TEST_F(PrintScreenTest, NothingIsPrintedWithPrintingOffOrAfterAnError) {
    Add("1", 1, "1", "x");
    Add("2", 1, "1", "y");
    struct Case {
        PrinterType printerType;
        PrintStatus openStatus;
        int failAfterLines;
        int opens;
        std::size_t lines;
        std::size_t closes;
    } cases[] = {
        {PrinterType::Off, PrintStatus::Printed, -1, 0, 0, 0},     // printing off
        {PrinterType::Lpt1, PrintStatus::NotOpened, -1, 1, 0, 0},  // the printer does not open
        {PrinterType::Lpt1, PrintStatus::Printed, 5, 1, 5, 0},     // fails at the first sale line: nothing further
        {PrinterType::Lpt1, PrintStatus::Printed, -1, 1, 12, 1},
    };
    for (const Case& c : cases) {
        // Assigning keeps the fake at the address Reg().services holds while resetting its
        // counters and recorded lines.
        fake = FakeServices{};
        gSettings.gPrinterType = c.printerType;
        fake.openStatus = c.openStatus;
        fake.failAfterLines = c.failAfterLines;
        Print_Screen(TestSale());
        EXPECT_EQ(fake.opens, c.opens) << static_cast<int>(c.printerType) << static_cast<int>(c.openStatus)
                                       << c.failAfterLines;
        EXPECT_EQ(fake.printed.size(), c.lines)
            << static_cast<int>(c.printerType) << static_cast<int>(c.openStatus) << c.failAfterLines;
        EXPECT_EQ(fake.closes.size(), c.closes)
            << static_cast<int>(c.printerType) << static_cast<int>(c.openStatus) << c.failAfterLines;
    }
    // Printing, whether it fails or not, leaves the sale lines untouched.
    EXPECT_EQ(TestSale().itemCount, 2);
}

TEST_F(PrintScreenTest, NoCashierLineWithNobodyLoggedIn) {
    // Index 0 means no cashier, so the blank line follows the terminal line; language 2 changes
    // the time label but not the terminal label.
    gReg.gCashierIndex = 0;
    gSettings.gLanguage = 2;
    Print_Screen(TestSale());
    ASSERT_GE(fake.printed.size(), 3u);
    EXPECT_EQ(fake.printed[0], "Heure:    07:05");
    EXPECT_EQ(fake.printed[1], "Terminal: 1234567");
    EXPECT_EQ(fake.printed[2], "");
}

// ---- Mode_PriceChange_Activate ------------------------------------------------------------

TEST_F(ScreenActionsTest, PriceChangePanelStartsEmptyInStockCountMode) {
    // The receipt is shown first so that its hidden rows show the effect of activating the panel.
    Receipt_Show(TestSale());
    for (Control label : {Control::Lbl_Phys_Code, Control::Lbl_Phys_Desc, Control::Lbl_Phys_Quantity})
        screen.SetCaption({label, 0}, "old");
    // The labels, the txtDEA text and onlineProduct are all filled in beforehand, so each one is
    // shown to be cleared.
    screen.SetText({Control::txtDEA, 0}, "12.99");
    TestSale().onlineProduct = "00001234";
    Mode_PriceChange_Activate(TestSale());
    EXPECT_TRUE(TestSale().stockCount);
    for (Control label : {Control::Lbl_Phys_Code, Control::Lbl_Phys_Desc, Control::Lbl_Phys_Quantity}) {
        EXPECT_TRUE(screen.Visible({label, 0})) << label;
        EXPECT_EQ(screen.Caption({label, 0}), "") << label;
    }
    EXPECT_FALSE(screen.Visible({Control::Rt_Description, 1}));
    EXPECT_FALSE(screen.Enabled({Control::Rt_Up, 0}));
    EXPECT_EQ(screen.Text({Control::txtDEA, 0}), "");
    EXPECT_EQ(TestSale().onlineProduct, "");
}

}  // namespace
}  // namespace tarvo
