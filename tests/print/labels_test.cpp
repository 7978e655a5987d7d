// Label printing on real parts: the template and label.txt as files in the
// terminal's folders, products and categories loaded by the data layer,
// purchases in the working files, lines added by the sale engine, and the
// labels on a pseudo-terminal, a plain file, the private print server or the
// capture backend.
#include <gtest/gtest.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/backoffice_request.h"
#include "backoffice/dispatcher_stub.h"
#include "backoffice/online_state.h"
#include "backoffice/tag_text.h"
#include "common/money.h"
#include "config/constants.h"
#include "config/settings.h"
#include "data/data_state.h"
#include "data/log.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "data/transaction_files.h"
#include "file_size_limit.h"
#include "kernel/register_state.h"
#include "log_events.h"
#include "online/order_labels.h"
#include "online/request_chain.h"
#include "platform/background_runner.h"
#include "print/cups_fixture.h"
#include "print/devices.h"
#include "print/labels.h"
#include "print/printer_output.h"
#include "pty_pair.h"
#include "register/program_services.h"
#include "register/register_fixture.h"
#include "register_mode_print.h"
#include "sale/key_hold.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Drives label printing end to end against real terminal files. Each test writes the template,
// label.txt, products, categories and purchases into a temporary terminal folder and loads them
// through Label_Read_Setup and the data layer. It then fills sale lines, calls Label_Print or
// Online_Label_By_Order, and compares the exact bytes that reach a capture, a pseudo-terminal, a
// device file or the CUPS fixture. LabelTest empties the global print and label state in SetUp and
// ends the capture, data and log in TearDown, so no test sees another's globals. Label_Read_Setup
// must run after the files are written and before printing, because printing uses only what it
// loaded. LabelOnlineTest adds a dispatcher stub answering back-office requests and a manual
// runner whose queued work the tests drive until idle.
constexpr const char* kTerminal = "1234567";
// The exact log line expected whenever the label output cannot be opened, and also when a write to
// it fails partway through a run.
constexpr const char* kOpenFailed = "Printer_Open: HandlerPrinterOpen, Unable to open printer port";

// The real customer devices, with the scale request counted instead of a port opened.
class CountedScale : public CustomerDevices {
public:
    // Counts every Scale_Open call, so a test can prove that loading a purchase never asks the
    // scale for a weight.
    int scaleRequests = 0;
    // Returns true without opening any port or calling the callback, so a weighing request never
    // waits on hardware.
    bool Scale_Open(Sale&, std::function<bool(double)>) override {
        ++scaleRequests;
        return true;
    }
};

// The real services, with the scale counted.
struct LabelServices : ProgramServices {
    CountedScale scale;
    // A reference to the scale's own counter, so tests can read labelServices.scaleRequests
    // directly.
    int& scaleRequests = scale.scaleRequests;
    // Starts from the program's full service set and replaces only the devices pointer. The result
    // takes effect only once it is stored in Reg().services, as SetUp does.
    ServiceSet Set() {
        ServiceSet set = ProgramServices::Set();
        set.devices = &scale;
        return set;
    }
};

// Every field is text placed verbatim into a fixed-width record. price2 may be empty, as in kNails
// and kCheese; it then prints as 0.00 when an extra line asks for the second price.
struct Product {
    std::string number, key, barcode, description, price1, price2, category, location;
    bool weighed = false;
};

std::string ProductRecord(const Product& p) {
    // Builds one product-file record of 273 characters, with each field starting at the column
    // paired with it for Fixed.
    std::string r = Fixed(273, {{1, p.number},
                                {12, p.key},
                                {34, p.category},
                                {40, p.barcode},
                                {60, p.description},
                                {100, p.price1},
                                {115, p.price2},
                                {250, p.location}});
    // A weighed product gets 'S' at index 8 of the record. The purchase-load test relies on this
    // mark to refuse kCheese as sold by weight.
    if (p.weighed) r[8] = 'S';
    return r;
}

// kHammer's category HW is in the category table and kNails' XX is not, so the two exercise both
// outcomes of the category lookup. kCheese is the weighed product.
const Product kHammer{"101", "A100", "0123456789012", "Hammer", "12.50", "11.25", "HW", "Aisle 4"};
const Product kNails{"102", "B200", "0223456789012", "Nails 2in", "3.00", "", "XX", "Bin 7"};
const Product kCheese{"103", "C300", "0323456789012", "Cheese", "9.99", "", "HW", "Cold", true};

// A template with every piece of format 1 in visible characters.
const std::vector<std::string> kFullTemplate = {
    "11INT [2]START", "12INT END[3]", "11LBL {",   "12LBL }",  "11NUM N:", "12NUM ;",  "11UPC U:",
    "12UPC ;",        "11DES D:",     "12DES ;",   "11PRE P:", "12PRE ;",  "11LOC L:", "12LOC ;",
    "11LG1 G1<",      "12LG1 >",      "11LG2 G2<", "12LG2 >",  "11QTY Q:", "12QTY ;",
};

class LabelTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // The print and label states are globals shared by every test, so each test starts from
        // their empty values.
        gPrint = PrintState{};
        gLabel = LabelState{};
        UseTerminalFolder(dir.Path(), kTerminal);
        Reg().services = labelServices.Set();
        Reg().programFolder = dir.Path();
        // Printing must be on for Label_Read_Setup to load the files; a later test shows that with
        // Off nothing is read.
        gSettings.gPrinterType = PrinterType::Lpt1;
        Register_ReadyToSell();
    }
    void TearDown() override {
        // Ends any capture that an assertion failure left open, before the data and label state
        // are emptied. The log is closed ahead of the base teardown so the next test opens its
        // own.
        PrinterCapture_End();
        Data_Reset(gData);
        gLabel = LabelState{};
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    void Template(const std::vector<std::string>& lines) {
        // The template is the terminal's .LBL file under Files, written with CR LF line ends as
        // the reader expects.
        dir.Write("Files/" + std::string(kTerminal) + ".LBL", CrLf(lines));
    }
    void ExtraLines(const std::vector<std::string>& lines) { dir.Write("label.txt", CrLf(lines)); }
    void Store(const std::vector<Product>& products) {
        std::vector<std::string> lines;
        for (const Product& p : products) lines.push_back(ProductRecord(p));
        dir.Write("Files/" + std::string(kTerminal) + ".PRD", CrLf(lines));
        // Parse_FileProduct reads the .PRD file just written. The count check fails the test if
        // any record was not taken as a product.
        Parse_FileProduct();
        ASSERT_EQ(gData.gProductCount, static_cast<std::int32_t>(products.size()));
    }
    void Categories() {
        // Two category records of 37 characters, HW and FD. With them HW resolves to a name, while
        // kNails' XX finds none.
        dir.Write("Files/" + std::string(kTerminal) + ".CTG",
                  CrLf({Fixed(37, {{1, "HW"}, {8, "Hardware"}}), Fixed(37, {{1, "FD"}, {8, "Food"}})}));
        Read_FileCategory();
    }
    // A sale line as the sale engine leaves it.
    void SaleLine(const std::string& key, const std::string& description, const char* price, double quantity) {
        // The count is raised before use, so sale lines are numbered from 1. The count always
        // equals the index of the last line.
        const int n = ++TestSale().itemCount;
        TestSale().lines[n].key = key;
        TestSale().lines[n].description = description;
        // The price text goes through Money::Parse just as an entered price would, so "12.5" later
        // prints as 12.50.
        TestSale().lines[n].unitPrice = *Money::Parse(price);
        TestSale().lines[n].quantity = quantity;
    }
    // Label_Print with `entry` in the entry box; the bytes of the capture.
    std::string Print(const std::string& entry = "") {
        // The capture exists only while Label_Print runs. Print therefore suits only runs that
        // print before returning; with a runner installed the labels arrive later, and the tests
        // hold their own capture across the run.
        screen.SetText(kEntryBox, entry);
        PrinterCapture capture;
        Label_Print(CurrentSale());
        return capture.bytes;
    }
    // Writes the device map: lines of the form NAME=target that route COM, LPT and SPOOLER output.
    void Map(const std::string& entries) { dir.Write(kDeviceMapFile, entries); }
    std::string RawLog() const { return dir.Read("Files/" + std::string(kTerminal) + ".LOG"); }
    // LogText turns the raw log file into text that Logged searches by plain substring.
    std::string Log() const { return LogText(RawLog()); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    // The purchase lines of .PUL, appended as the purchase save writes them.
    // Lines of purchases whose headers count as saved (an opener uncounts
    // lines of a purchase above the purchases' count).
    void PurchaseLines(const std::vector<std::string>& lines) {
        Open_Filepurchase();
        // top becomes the highest purchase number among the lines (their first seven characters),
        // or the file's last record if that is higher.
        long top = gData.gLastPurchaseRecord;
        for (const std::string& l : lines) top = std::max(top, std::stol(l.substr(0, 7)));
        // The purchase itself is in the file (the opener never counts past it).
        std::string number = std::to_string(top);
        // Zero-pads to seven digits, matching the purchase keys; for example 3 becomes 0000003.
        number.insert(0, 7 - number.size(), '0');
        // A record at top is written only when it lies past the file's end, so the header written
        // next can count every purchase that the lines name.
        if (top > gData.gLastPurchaseRecord) {
            ASSERT_TRUE(gData.purchases.Write(top, number + " 0"));
        }
        // Record 1 is the header. Writing it with top makes each line's purchase count as saved,
        // so the opener keeps those lines.
        ASSERT_TRUE(gData.purchases.Write(1, HeaderRecord(top, 278)));
        for (const std::string& l : lines)
            ASSERT_TRUE(Transaction_Append(gData.purchaseLines, gData.gLastPurchaseLineRecord, 88, l));
        // Both files are closed so that Label_Print has to open them itself. Tests later check
        // that it closes them again.
        gData.purchaseLines.Close();
        gData.purchases.Close();
    }
    static std::string PurchaseLine(const char* number, const char* line, const char* key, const char* quantity) {
        // A purchase number at column 1, a line number at 8, a constant "1" at 11, the product key
        // at 19 and the quantity at 39.
        return Fixed(88, {{1, number}, {8, line}, {11, "1"}, {19, key}, {39, quantity}});
    }

    TestDir dir;
    LabelServices labelServices;
};

// --------------------------------------------------------- reading files ----

TEST_F(LabelTest, TemplateLinesGiveTheirPieces) {
    Template({
        "22NUM [27]A[13][10]",    // codes become bytes
        "72NUM seven",            // format digit 7 counts as format 1
        "x1DES other character",  // so does a letter
        "31QTY [65.4][0][255]",   // a code is rounded; 0 and 255 are bytes too
        "11INT",                  // 5 characters: skipped
        "12INT ",                 // 6 characters: skipped
        "11LBL first",            // replaced by the later line
        "11LBL second",
        "21LBL format two",
        "11ABC unknown key",  // ignored
        "11lbl lower case",   // keys match exactly
        "11PRE#column six ignored",
        "11UPC a[300]b[x]c[]d]e[12",  // invalid codes and the unclosed one are left out
        "31LOC  keeps blanks ",
    });
    // Reads the template just written. The cases below then query the stored pieces by format and
    // key.
    Label_Read_Setup();
    struct Case {
        int format;
        const char* key;
        std::string expected;
    };
    // Each template line stores its text from column 7 on, under the format digit and the
    // four-character key. Formats 0 and 4 lie outside 1-3 and give empty text; format 3 has no LBL
    // line, so it is empty too.
    const Case cases[] = {
        {2, "2NUM",
         "\x1b"
         "A\r\n"},
        {1, "2NUM", "seven"},
        {1, "1DES", "other character"},
        {3, "1QTY", std::string("A\0\xff", 3)},
        {1, "1INT", ""},
        {1, "2INT", ""},
        {1, "1LBL", "second"},
        {2, "1LBL", "format two"},
        {3, "1LBL", ""},
        {1, "1PRE", "column six ignored"},
        {1, "1UPC", "abcde"},
        {3, "1LOC", " keeps blanks "},
        {0, "1LBL", ""},
        {4, "1LBL", ""},
        {1, "1ABC", ""},
    };
    // LabelPiece gives an empty string for any key or format that was never stored, which the last
    // three cases rely on.
    for (const auto& c : cases)
        EXPECT_EQ(LabelPiece(c.format, c.key), c.expected) << "format " << c.format << " " << c.key;
    // Every bad code on the thirteenth template line logs its own line while the rest of the text
    // is kept. For example, a[300]b[x]c[]d]e[12 is stored as abcde.
    EXPECT_TRUE(Logged("template line 13, the code \"[300]\" is not a character code 0-255, left out"));
    EXPECT_TRUE(Logged("template line 13, the code \"[x]\" is not a character code 0-255, left out"));
    EXPECT_TRUE(Logged("template line 13, the code \"[]\" is not a character code 0-255, left out"));
    EXPECT_TRUE(Logged("template line 13, a \"]\" that closes no \"[\" is left out"));
    EXPECT_TRUE(Logged("template line 13, the code \"[12\" is not closed, left out"));
}

TEST_F(LabelTest, LabelTxtKeepsTheFirstTenQualifyingLines) {
    // The blank line, the kind digits 5 and 0, and a line without a leading digit are all dropped,
    // so none of them takes one of the ten places.
    std::vector<std::string> lines = {"", "5 not a kind", "0 neither", "text"};
    for (int i = 1; i <= 12; ++i) lines.push_back(std::to_string(1 + (i - 1) % 4) + "Text " + std::to_string(i));
    ExtraLines(lines);
    Label_Read_Setup();
    ASSERT_EQ(gLabel.gLabelExtraCount, 10);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(gLabel.gLabelExtraKind[static_cast<std::size_t>(i)], 1 + (i - 1) % 4) << i;
        EXPECT_EQ(gLabel.gLabelExtraText[static_cast<std::size_t>(i)], "Text " + std::to_string(i)) << i;
    }
}

TEST_F(LabelTest, NothingIsLoadedWithPrintingOffOrWithoutFiles) {
    Template(kFullTemplate);
    ExtraLines({"1Price: "});
    gSettings.gPrinterType = PrinterType::Off;
    // The status is preset to NotClosed to show that setup with printing off rewrites it to
    // Printed.
    gPrint.gPrintStatus = PrintStatus::NotClosed;
    Label_Read_Setup();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(gLabel.gLabelExtraCount, 0);
    EXPECT_EQ(LabelPiece(1, "1INT"), "");

    std::filesystem::remove(dir / "label.txt");
    std::filesystem::remove(dir / ("Files/" + std::string(kTerminal) + ".LBL"));
    gSettings.gPrinterType = PrinterType::Lpt1;
    // With both files removed, setup leaves every piece of all three formats empty and loads no
    // extra lines.
    Label_Read_Setup();
    EXPECT_EQ(gLabel.gLabelExtraCount, 0);
    for (int f = 1; f <= 3; ++f)
        for (auto key : kLabelKeys) EXPECT_EQ(LabelPiece(f, key), "") << f << " " << key;
    // A run with an empty template writes nothing.
    SaleLine("A100", "Hammer", "1", 1);
    // An empty template produces no bytes at all for a sale line, yet the run still ends as
    // Printed.
    EXPECT_EQ(Print(), "");
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
}

// ---------------------------------------------------------- the printout ----

TEST_F(LabelTest, EveryPieceAndExtraKindOfTheSaleLabels) {
    Store({kHammer, kNails});
    Categories();
    Template(kFullTemplate);
    ExtraLines({"1Price 2: ", "2Cat: "});
    Label_Read_Setup();
    // The stored description has blanks around it; the printed D piece shows it trimmed.
    SaleLine("A100", "  Hammer ", "12.5", 2);      // found, with its category
    SaleLine("ZZZ", "Loose item", "3.5", 12.5);    // not in the product file
    SaleLine("B200", "Nails 2in", "1234.567", 1);  // found, category not in the table
    // The INT pieces wrap the whole run once and the LBL pieces wrap each label. Inside a label
    // the pieces come as N, U, D, P, L, G1, G2, the extra lines, then Q, each ended by CR LF. The
    // line not in the product file loses U, L and both extra lines. B200's empty second price
    // prints 0.00 and its unknown category drops the Cat line. 1234.567 prints as 1234.57.
    const std::string expected =
        "\x02START\r\n"
        "{\r\nN:A100;\r\nU:0123456789012;\r\nD:Hammer;\r\nP:12.50;\r\nL:Aisle 4;\r\nG1<>\r\nG2<>\r\n"
        "Price 2: 11.25\r\nCat: Hardware\r\nQ:0002;\r\n}\r\n"
        "{\r\nN:ZZZ;\r\nD:Loose item;\r\nP:3.50;\r\nG1<>\r\nG2<>\r\nQ:0013;\r\n}\r\n"
        "{\r\nN:B200;\r\nU:0223456789012;\r\nD:Nails 2in;\r\nP:1234.57;\r\nL:Bin 7;\r\nG1<>\r\nG2<>\r\n"
        "Price 2: 0.00\r\nQ:0001;\r\n}\r\n"
        "END\x03\r\n";
    EXPECT_EQ(Print(), expected);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(screen.Text(kMessageLine), "Printing in Progress");
    // Only the fractional quantity is logged as adjusted; 2 and 1 print unchanged.
    EXPECT_TRUE(Logged("Label_Print: the quantity 12.5 is printed as 0013"));
}

TEST_F(LabelTest, ProductKeyModeChoosesWhichPiecesNeedTheProductFile) {
    Template({"11NUM N:", "12NUM ;", "11UPC U:", "12UPC ;", "11LOC L:", "12LOC ;"});
    struct Case {
        const char* mode;
        const char* foundKey;  // the key a sale line holds in that mode
        std::string expected;
    };
    // In mode 0 an unfound line still prints its key in the NUM piece, and in mode 1 in the UPC
    // piece. In mode 2 an unfound line prints nothing.
    const Case cases[] = {
        {"0", "A100", "N:A100;\r\nU:0123456789012;\r\nL:Aisle 4;\r\nN:NOPE;\r\n"},
        {"1", "0123456789012", "N:A100;\r\nU:0123456789012;\r\nL:Aisle 4;\r\nU:NOPE;\r\n"},
        {"2", "0123456789012", "N:A100;\r\nU:0123456789012;\r\nL:Aisle 4;\r\n"},
    };
    for (const auto& c : cases) {
        // The products are reloaded after each mode change and the sale is emptied, so each case
        // prints only its own two lines.
        gSettings.gProductKeyMode = ProductKeyMode_Read(c.mode);
        Store({kHammer, kNails});
        Label_Read_Setup();
        TestSale().itemCount = 0;
        SaleLine(c.foundKey, "Hammer", "1", 1);
        SaleLine("NOPE", "Unknown", "1", 1);
        EXPECT_EQ(Print(), c.expected) << "key mode " << c.mode;
    }
}

TEST(LabelQuantity, WholeNumbersFromOneTo9999InFourDigits) {
    struct Case {
        double quantity;
        const char* text;
        bool adjusted;
    };
    // Whole numbers from 1 to 9999 pass unflagged. 12345 is held at 9999; 12.5 prints 0013 and 1.5
    // prints 0002. Values under one, zero, negatives, NaN and infinity all print 0001 and are
    // flagged.
    const Case cases[] = {
        {2, "0002", false},    {3, "0003", false},           {12, "0012", false},
        {9999, "9999", false}, {12345, "9999", true},        {12.5, "0013", true},
        {1.5, "0002", true},   {0.4, "0001", true},          {0, "0001", true},
        {-3, "0001", true},    {std::nan(""), "0001", true}, {std::numeric_limits<double>::infinity(), "0001", true},
    };
    for (const auto& c : cases) {
        // adjusted starts as the opposite of the expected flag, so a case passes only if
        // LabelQuantity_Text writes the flag both ways.
        bool adjusted = !c.adjusted;
        EXPECT_EQ(LabelQuantity_Text(c.quantity, &adjusted), c.text) << c.quantity;
        EXPECT_EQ(adjusted, c.adjusted) << c.quantity;
    }
}

TEST_F(LabelTest, EntryChoosesTheFormatOrAPurchase) {
    Template({"11LBL one", "21LBL two", "31LBL three"});
    Label_Read_Setup();
    PurchaseLines({PurchaseLine("0000123", "001", "A100", "4")});
    Store({kHammer});
    SaleLine("A100", "Hammer", "1", 1);
    struct Case {
        const char* entry;
        const char* expected;
    };
    // A lone digit from 1 to 3 picks that format. "12", "4" and "2 " all fall back to format 1. An
    // entry with a leading zero is a purchase number, so "0123" loads purchase 123 and prints
    // nothing.
    const Case cases[] = {{"", "one\r\n"},  {"2", "two\r\n"},  {"3", "three\r\n"}, {"12", "one\r\n"},
                          {"4", "one\r\n"}, {"2 ", "one\r\n"}, {"0123", ""}};
    for (const auto& c : cases) EXPECT_EQ(Print(c.entry), c.expected) << "entry \"" << c.entry << "\"";
    // 0123 loaded purchase 123 (its number padded to seven digits).
    EXPECT_EQ(gData.gDocumentKey, "0000123");
    ASSERT_EQ(TestSale().itemCount, 2);
    // The loaded line comes after the sale's existing line and carries the purchase line's
    // quantity 4.
    EXPECT_EQ(TestSale().lines[2].quantity, 4);
}

// ------------------------------------------------------ purchase loading ----

TEST_F(LabelTest, PurchaseLoadAddsItsLinesWithTheirQuantities) {
    Store({kHammer, kNails, kCheese});
    Template(kFullTemplate);
    Label_Read_Setup();
    // Lines of purchases 2 and 4 sit on either side of purchase 3, so the load must select by
    // purchase number rather than by position.
    PurchaseLines({
        PurchaseLine("0000002", "001", "B200", "1"),
        PurchaseLine("0000003", "001", "A100", "2"),
        PurchaseLine("0000003", "002", "GONE", "5"),
        PurchaseLine("0000003", "003", "B200", "12.5"),
        PurchaseLine("0000004", "001", "A100", "9"),
    });
    // A load prints nothing; its labels come with the next press.
    EXPECT_EQ(Print("03"), "");
    ASSERT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(TestSale().lines[1].key, "A100");
    EXPECT_EQ(TestSale().lines[1].quantity, 2);
    // The extension is the unit price from the product file times the quantity: 12.50 × 2 = 25.00
    // here, and 3.00 × 12.5 = 37.50 below.
    EXPECT_EQ(TestSale().lines[1].extension, Money::FromCents(2500));  // priced for its quantity
    EXPECT_EQ(TestSale().lines[2].key, "B200");
    EXPECT_EQ(TestSale().lines[2].quantity, 12.5);
    EXPECT_EQ(TestSale().lines[2].extension, Money::FromCents(3750));
    // The sale's own quantity is left at 1, while each loaded line keeps the quantity from its
    // purchase line.
    EXPECT_EQ(TestSale().quantity, 1);
    EXPECT_TRUE(Logged("Label_Print: purchase 0000003 line 002, product GONE not found, not loaded"));
    EXPECT_EQ(screen.Text(ControlId{Control::Rt_Description, 2}), "Nails 2in");  // the receipt grid is redrawn
    EXPECT_FALSE(gData.purchaseLines.IsOpen());
    EXPECT_FALSE(gData.purchases.IsOpen());
    // The second press prints them.
    const std::string labels = Print();
    EXPECT_NE(labels.find("N:A100;\r\n"), std::string::npos);
    EXPECT_NE(labels.find("Q:0013;\r\n"), std::string::npos);
}

TEST_F(LabelTest, PurchaseNotFoundSaysSoAndPrintsTheSale) {
    Store({kHammer});
    Template({"11LBL {", "11NUM N:"});
    Label_Read_Setup();
    PurchaseLines({PurchaseLine("0000002", "001", "A100", "1")});
    SaleLine("A100", "Hammer", "1", 1);
    // Purchase 7 is not in the file, so the existing sale prints instead. This template has no end
    // pieces, so only "{" and N:A100 appear.
    EXPECT_EQ(Print("07"), "{\r\nN:A100\r\n");
    EXPECT_EQ(screen.Text(kMessageLine), "Not Found");
    EXPECT_EQ(TestSale().itemCount, 1);
    EXPECT_FALSE(gData.purchaseLines.IsOpen());
}

TEST_F(LabelTest, PurchaseLoadIsRefusedOutsideSalesMode) {
    Store({kHammer});
    Template({"11LBL {"});
    Label_Read_Setup();
    PurchaseLines({PurchaseLine("0000002", "001", "A100", "1")});
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"order entry", [] { TestSale().mode = RegisterMode::OrderEntry; }},
        {"purchase", [] { TestSale().mode = RegisterMode::Purchase; }},
        {"stock count", [] { TestSale().mode = RegisterMode::StockCount, TestSale().stockCount = true; }},
        {"void mode", [] { TestSale().voidMode = true; }},
        {"price search", [] { TestSale().priceSearch = true; }},
    };
    for (const auto& c : cases) {
        // The sale is rebuilt for each case, so exactly one setting differs from plain Sales mode.
        TestSale() = SaleState{};
        TestSale().mode = RegisterMode::Sales;
        c.set();
        screen.SetText(kMessageLine, "");
        EXPECT_EQ(Print("02"), "") << c.what;
        EXPECT_EQ(TestSale().itemCount, 0) << c.what;
        EXPECT_EQ(screen.Text(kMessageLine), "Invalid Entry") << c.what;
        EXPECT_FALSE(gData.purchaseLines.IsOpen()) << c.what;
    }
    EXPECT_TRUE(Logged("Label_Print: purchase 0000002 not loaded, the register is not in plain Sales mode"));
}

TEST_F(LabelTest, PurchaseLoadNeverWeighsAndNeverMovesAQuantityToAnotherLine) {
    // A scale port is configured so that an ordinary sale of the weighed kCheese would ask the
    // scale for a weight.
    gSettings.gScalePort = 1;
    Store({kHammer, kCheese});
    PurchaseLines({
        PurchaseLine("0000002", "001", "A100", "3"),
        PurchaseLine("0000002", "002", "C300", "2.5"),
    });
    screen.SetText(kEntryBox, "02");
    Label_Print(CurrentSale());
    EXPECT_EQ(labelServices.scaleRequests, 0);
    // The sale's scale fields read -1 and 0, showing that the load began no weighing.
    EXPECT_EQ(TestSale().scaleRequestCount, -1);
    EXPECT_EQ(TestSale().scaleProductRecNo, 0);
    // Only the hammer is loaded; the weighed product's line is refused and logged rather than sold
    // at 2.5.
    ASSERT_EQ(TestSale().itemCount, 1);
    EXPECT_EQ(TestSale().lines[1].key, "A100");
    EXPECT_EQ(TestSale().lines[1].quantity, 3);
    EXPECT_TRUE(Logged("Label_Print: purchase 0000002 line 002, product C300 is sold by weight, not loaded"));
}

TEST_F(LabelTest, PurchaseLineTheSaleRefusesGetsNoQuantity) {
    // A full sale refuses the line: no other line takes its quantity.
    Store({kHammer});
    PurchaseLines({PurchaseLine("0000002", "001", "A100", "3")});
    // Fills all kMaxSaleLines lines with quantity 7, so the purchase line finds no room in the
    // sale.
    for (int i = 1; i <= kMaxSaleLines; ++i) SaleLine("A100", "Hammer", "1", 7);
    screen.SetText(kEntryBox, "02");
    Label_Print(CurrentSale());
    EXPECT_EQ(TestSale().itemCount, kMaxSaleLines);
    EXPECT_EQ(TestSale().lines[kMaxSaleLines].quantity, 7);
    // The sale's quantity stays 1, so the refused line's 3 is not carried to any other line.
    EXPECT_EQ(TestSale().quantity, 1);
    EXPECT_TRUE(Logged("Label_Print: purchase 0000002 line 001, product A100 could not be added"));
}

// --------------------------------------------------------------- outputs ----

// 2LBL without 1LBL is still written; 2DES without 1DES is not.
const std::vector<std::string> kSmallTemplate = {"11INT [27]@", "12INT [12]", "12LBL ~",
                                                 "11NUM N:",    "12DES ;",    "11QTY Q:"};
// Built from kSmallTemplate: the INT start piece, then N:A100 with no NUM end, the QTY piece with
// no end, the LBL end piece, and finally the INT end piece, each followed by CR LF. The DES end
// piece is absent because the template has no DES start.
const std::string kSmallLabels = "\x1b@\r\nN:A100\r\nQ:0002\r\n~\r\n\x0c\r\n";

TEST_F(LabelTest, SerialLabelPrinterReceivesTheLabels) {
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    struct Case {
        PrinterType type;
        const char* port;
    };
    const Case cases[] = {{PrinterType::Com1, "COM1"}, {PrinterType::Com3, "COM3"}};
    for (const auto& c : cases) {
        // A fresh socat pair for each port name. The labels are written to end A and read back
        // from end B.
        PtyPair pty(dir.Path());
        ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
        Map(std::string(c.port) + "=" + pty.A() + "\n");
        gSettings.gPrinterType = c.type;
        screen.SetText(kEntryBox, "");
        Label_Print(CurrentSale());
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << static_cast<int>(c.type);
        // Reads exactly as many bytes as the labels hold, so any extra or missing byte shows as a
        // mismatch or a wait.
        EXPECT_EQ(pty.ReadB(kSmallLabels.size()), kSmallLabels) << static_cast<int>(c.type);
    }
}

TEST_F(LabelTest, ParallelLabelPrinterWritesItsDeviceFile) {
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    // The device file is pre-filled to show that a run replaces its content rather than appending
    // to it.
    const std::string file = dir.Write("lp2.out", "an older printout");
    Map("LPT2=" + file + "\n");
    gSettings.gPrinterType = PrinterType::Lpt2;
    screen.SetText(kEntryBox, "");
    Label_Print(CurrentSale());
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(dir.Read("lp2.out"), kSmallLabels);
}

TEST_F(LabelTest, LabelOutputThatCannotOpenIsNeverSuccess) {
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    // The target lies under a folder that does not exist, so opening it must fail.
    Map("LPT1=" + (dir / "missing/lp0") + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    screen.SetText(kEntryBox, "");
    Label_Print(CurrentSale());
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_TRUE(Logged(kOpenFailed));
    // Opening the output never creates the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // Printing switched off: nothing is opened.
    gSettings.gPrinterType = PrinterType::Off;
    Label_Print(CurrentSale());
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Off);
}

TEST_F(LabelTest, LabelOutputThatFailsWhileWritingStopsThere) {
    Store({kHammer});
    Template(kFullTemplate);
    Label_Read_Setup();
    // Twenty labels make the run larger than the file size limit set below.
    for (int i = 0; i < 20; ++i) SaleLine("A100", "Hammer", "1", 2);
    // Printed once through the capture to learn the full bytes of a run.
    const std::string all = Print();  // what a whole run writes
    const std::string file = dir.Write("lp.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    screen.SetText(kEntryBox, "");
    // Room for the log line about the failure, not for the labels.
    const auto room = static_cast<rlim_t>(RawLog().size() + 400);
    ASSERT_GT(all.size(), room);
    {
        // The limit holds only inside this scope and is lifted before the file and log are read
        // back.
        FileSizeLimit limit(room);
        Label_Print(CurrentSale());
    }
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_TRUE(Logged(kOpenFailed));
    const std::string written = dir.Read("lp.out");
    EXPECT_LT(written.size(), all.size());
    // The device file holds an exact prefix of the full run, ending before the INT end piece.
    EXPECT_EQ(written, all.substr(0, written.size()));
    EXPECT_EQ(written.find("END"), std::string::npos);
}

using LabelSpoolerTest = CupsSpoolerTest<LabelTest>;

TEST_F(LabelSpoolerTest, SpoolerLabelsGoAsOneRawJobAndTheFileIsDeleted) {
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    SaleLine("A100", "Hammer", "1", 2);
    gSettings.gPrinterType = PrinterType::Spooler;
    screen.SetText(kEntryBox, "");
    Label_Print(CurrentSale());
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    // Both labels travel in one job, with the INT start and end pieces written once around them.
    EXPECT_EQ(ReceiveJob(), "\x1b@\r\nN:A100\r\nQ:0002\r\n~\r\nN:A100\r\nQ:0002\r\n~\r\n\x0c\r\n");
    // printer.txt, the file that holds the labels for the spooler, is deleted after the job is
    // sent.
    EXPECT_FALSE(std::filesystem::exists(dir / "printer.txt"));
}

TEST_F(LabelSpoolerTest, SpoolerThatRefusesTheLabelsIsNeverSuccess) {
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    // Maps the spooler to a queue that does not take the job, as the expected log line states.
    Map("SPOOLER=REJQ\n");
    gSettings.gPrinterType = PrinterType::Spooler;
    screen.SetText(kEntryBox, "");
    Label_Print(CurrentSale());
    // A refused job leaves the status at NotClosed rather than Printed, and the file is still
    // deleted.
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotClosed);
    EXPECT_TRUE(Logged("Label output: the print spooler did not take the labels"));
    EXPECT_FALSE(std::filesystem::exists(dir / "printer.txt"));
}

// A label printer that never takes the labels: a print server that takes
// the connection and stays silent, a serial printer whose line never takes a
// byte (its output stopped, as a handshake never given). The labels are made
// on the window's thread, which is free at once; they wait on the register's
// runner with every key held, where the program's stop ends the wait at once,
// and no outcome comes back after the stop.
TEST_F(LabelTest, AStalledLabelPrinterWaitsOnTheRunnerWhereTheStopEndsIt) {
    using Clock = std::chrono::steady_clock;
    // Seconds elapsed since t, measured on the steady clock.
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    Template(kSmallTemplate);
    Label_Read_Setup();
    SaleLine("A100", "Hammer", "1", 2);
    // A print server that accepts the connection and then never answers.
    cups_fixture::SilentServer server;
    ASSERT_TRUE(server.Ready());
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    struct Case {
        const char* name;
        PrinterType type;
    } const cases[] = {{"silent print server", PrinterType::Spooler}, {"serial printer", PrinterType::Com1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gPrinterType = c.type;
        // The status is preset to Printed so that any outcome written after the stop would change
        // it.
        gPrint.gPrintStatus = PrintStatus::Printed;
        // Read by libcups when a thread first asks for its server.
        ::setenv("CUPS_SERVER", server.Address().c_str(), 1);
        // TCOOFF suspends output on end A, so no byte leaves and a serial write waits, as it would
        // behind a handshake that never comes.
        const bool stopped = ::tcflow(pty.KeepA(), TCOOFF) == 0;
        ASSERT_TRUE(stopped);
        std::stop_source program;
        // The runner is tied to the program's stop source; destroying it requests the stop.
        auto runner = std::make_unique<ManualRunner>(program);
        Reg().runner = runner.get();
        screen.SetText(kEntryBox, "");
        bool done = false;
        const auto start = Clock::now();
        // The callback records an outcome; done must stay false through the stop.
        Label_Print(CurrentSale(), [&done] { done = true; });
        const double held = since(start);
        std::printf("%s: the window's thread was held %.3f s\n", c.name, held);
        // Under a second held means Label_Print only prepared the labels and handed the wait to
        // the runner.
        EXPECT_LT(held, 1.0) << "the window's thread waited for the label printer";
        // Every key stays held while the labels wait, so nothing else is entered during the wait.
        EXPECT_TRUE(Keys_Held()) << "the keys are free while the labels wait";
        EXPECT_FALSE(done);
        // The work is in the printer's wait by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // After half a second the work has entered the printer's wait and has not completed.
        EXPECT_EQ(runner->RunCompleted(), 0) << "the labels came back before the printer answered";
        const auto stop = Clock::now();
        runner.reset();  // requests the stop and waits for the work in hand
        const double took = since(stop);
        std::printf("%s: the wait ended %.3f s after the stop\n", c.name, took);
        // The stop must end the wait within a quarter of a second, not after a timeout.
        EXPECT_LT(took, 0.25) << "the stop did not end the wait";
        Reg().runner = nullptr;
        EXPECT_FALSE(done) << "an outcome came back after the stop";
        // A stopped run logs neither failure; the stop is not reported as an open or spooler
        // error.
        EXPECT_FALSE(Logged("Unable to open printer port")) << Log();
        EXPECT_FALSE(Logged("did not take the labels")) << Log();
        // Released by hand, because no outcome arrived to release the keys.
        Keys_Release();  // the program ended with the wait
        ::tcflow(pty.KeepA(), TCOON);
        // Output is resumed to show that no bytes of the stopped labels were left queued to come
        // out later.
        EXPECT_EQ(pty.ReadB(1, 300), "") << "bytes of the stopped labels came out later";
        ::unsetenv("CUPS_SERVER");
    }
}

// ------------------------------------------------------ the back office ----

// A format 3 template with every piece of a label by order.
const std::vector<std::string> kOrderTemplate = {
    "31INT [2]", "32INT [3]", "31LBL {",    "32LBL }", "31NUM N:",    "32NUM ;", "31DES D:", "31PRE O:",
    "31LOC T:",  "31UPC C:",  "31LG1 Tel<", "32LG1 >", "31LG2 Note<", "32LG2 >", "31QTY Q:", "32QTY ;",
};

std::string OrderLineReply(const std::string& number, const std::string& barcode, const std::string& quantity,
                           const std::string& comment = "rush") {
    // One order-line reply; the comment defaults to "rush" and can be changed to tell lines apart.
    return "<purchase number>77</purchase number><product id>9</product id><product number>" + number +
           "</product number><product bar code>" + barcode + "</product bar code><order quantity>" + quantity +
           "</order quantity><client name> Smith Hardware </client name><telephone>555-0100</telephone><comment>" +
           comment + "</comment><order number>PO-77</order number><order date>2026-12-01</order date>";
}
// A reply whose purchase number is empty ends the order.
const std::string kNoMoreLines = "<purchase number></purchase number>";

std::string OrderLabel(const std::string& key, const std::string& description, const std::string& quantity,
                       const std::string& comment = "rush") {
    // The bytes of one label from a default reply. Each label starts with the INT start piece,
    // then LBL, NUM with its end, and DES without one. Next come the order number in PRE, the
    // order date in LOC, the trimmed client name in UPC, the telephone in LG1, the comment in LG2,
    // and QTY.
    return "\x02\r\n{\r\nN:" + key + ";\r\nD:" + description + "\r\nO:PO-77\r\nT:2026-12-01\r\nC:Smith Hardware\r\n" +
           "Tel<555-0100>\r\nNote<" + comment + ">\r\nQ:" + quantity + ";\r\n}\r\n";
}

// The line number a task 14 request asks for.
int AskedLine(const DispatcherCall& call) { return std::atoi(Extract(call.Param("data"), "line number").c_str()); }

class LabelOnlineTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        gOnline = OnlineState{};
        // Sent as the terminal parameter of each request.
        gTerminalNumber = kTerminal;
        gConstants.servers.gServerSlot = 1;
        ASSERT_TRUE(stub.Bound());
        // Server slot 1 is routed to the stub, so every back-office call in these tests reaches
        // it.
        stub.UseAsSlot(1);
        Store({kHammer, kNails, kCheese});
    }
    // Task 14 answered by line number; lines past the list have no purchase number.
    void OrderLines(std::vector<std::string> replies) {
        stub.SetHandler([replies](const DispatcherCall& call) {
            const int k = AskedLine(call);
            // Line k gets reply k - 1 for k from 1 to the number of replies, and the empty
            // purchase number otherwise. n replies therefore cause n + 1 calls.
            return DispatcherAnswer{200, k >= 1 && k <= static_cast<int>(replies.size())
                                             ? replies[static_cast<std::size_t>(k - 1)]
                                             : kNoMoreLines};
        });
    }
    // The Online page's key: the lines asked on the register's runner, the
    // labels printed once its answers are in.
    std::string ByOrder(const std::string& entry) {
        // The capture spans the runner's whole run, so labels printed as each answer arrives are
        // all collected.
        screen.SetText(kEntryBox, entry);
        PrinterCapture capture;
        OnlineChains chains(&runner);
        Online_Label_By_Order(chains, CurrentSale());
        EXPECT_TRUE(runner.RunUntilIdle(60000));
        return capture.bytes;
    }

    DispatcherStub stub;
    ManualRunner runner;
};

TEST_F(LabelOnlineTest, LabelsOfEachOrderLineUntilOneHasNoPurchaseNumber) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    OrderLines({OrderLineReply("A100", "x", "3"), OrderLineReply("B200", "x", "12.5", ""),
                OrderLineReply("C300", "x", "")});
    // The entry " 77 " is sent as 77. The quantities 3, 12.5 and an empty one print 0003, 0013 and
    // 0001. The INT end piece comes once, after the last label.
    EXPECT_EQ(ByOrder(" 77 "), OrderLabel("A100", "Hammer", "0003") + OrderLabel("B200", "Nails 2in", "0013", "") +
                                   OrderLabel("C300", "Cheese", "0001") + "\x03\r\n");
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(screen.Text(kMessageLine), "Communication Completed");
    const auto calls = stub.Calls();
    // Three replies plus the empty one that ends the order make four requests.
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].Keys(), (std::vector<std::string>{"task", "terminal", "debugmode", "data"}));
        EXPECT_EQ(calls[i].Param("task"), "14");
        EXPECT_EQ(calls[i].Param("terminal"), kTerminal);
        // Lines are asked in order, 1 through 4, one per request.
        EXPECT_EQ(calls[i].Param("data"), "<purchase order number>77</purchase order number><line number>" +
                                              std::to_string(i + 1) + "</line number>");
    }
    EXPECT_TRUE(Logged("Label_By_Order: the quantity 12.5 is printed as 0013"));
    EXPECT_TRUE(Logged("Label_By_Order: the quantity 0 is printed as 0001"));
}

TEST_F(LabelOnlineTest, ProductKeyModeChoosesTheReplysProductCode) {
    Template({"31NUM N:"});
    Label_Read_Setup();
    struct Case {
        ProductKey mode;
        std::string expected;
    };
    // With Number the NUM piece shows the reply's product number, and with BarCode it shows the
    // reply's bar code.
    const Case cases[] = {{ProductKey::Number, "N:A100\r\n"}, {ProductKey::BarCode, "N:0223456789012\r\n"}};
    for (const auto& c : cases) {
        gSettings.gProductKeyMode = c.mode;
        // Products are reloaded for each mode, as the product lookup runs under the mode being
        // tested.
        Store({kHammer, kNails, kCheese});
        OrderLines({OrderLineReply("A100", "0223456789012", "1")});
        EXPECT_EQ(ByOrder("5"), c.expected) << "key mode " << static_cast<int>(c.mode);
    }
}

TEST_F(LabelOnlineTest, LinesWithoutWhatALabelNeedsAreLeftOut) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    OrderLines({
        "<purchase number>77</purchase number><product number>A100</product number>",  // no product id
        "<purchase number>77</purchase number><product id>9</product id>",             // no product number
        OrderLineReply("GONE", "x", "1"),                                              // not in the product file
        OrderLineReply("A100", "x", "2"),
    });
    TestSale().itemCount = 0;
    EXPECT_EQ(ByOrder("77"), OrderLabel("A100", "Hammer", "0002") + "\x03\r\n");
    // Four replies plus the empty one make five requests, so the refused replies do not stop the
    // order.
    EXPECT_EQ(stub.Calls().size(), 5u);
    EXPECT_TRUE(Logged("Error: Server Missing Item"));
    EXPECT_TRUE(Logged("Error: Product Id Missing from Response"));
    EXPECT_TRUE(Logged("Label_By_Order: product GONE is not in the product file, no label"));
    // The order did not print whole: the last refusal stays on the line.
    EXPECT_EQ(screen.Text(kMessageLine), "Error: Product Id Missing from Response");
    EXPECT_TRUE(TextSays(Log(), "Online: 1 label of purchase order 77"));
}

// The log counts the labels that printed, not the replies; a reply refused
// leaves its error on the message line instead of "Communication Completed".
TEST_F(LabelOnlineTest, TheLogCountsTheLabelsPrintedAndARefusalStaysOnTheLine) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    const std::string noId = "<purchase number>77</purchase number><product number>B200</product number>";
    const std::string label = OrderLabel("A100", "Hammer", "0002");
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        std::string printed;
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"the second without a product id",
         {OrderLineReply("A100", "x", "2"), noId},
         label,
         "Error: Server Missing Item ",
         "Online: 1 label of purchase order 77"},
        {"the first without a product id",
         {noId, OrderLineReply("A100", "x", "2")},
         label,
         "Error: Server Missing Item ",
         "Online: 1 label of purchase order 77"},
        {"both print",
         {OrderLineReply("A100", "x", "2"), OrderLineReply("A100", "x", "2", "again")},
         label + OrderLabel("A100", "Hammer", "0002", "again"),
         "Communication Completed",
         "Online: 2 labels of purchase order 77"},
        {"none prints", {noId}, "", "Error: Server Missing Item ", "Online: 0 labels of purchase order 77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed and reopened for each case, so the count it says belongs to this run
        // alone.
        ProgramLog().Close();
        std::filesystem::remove(dir / ("Files/" + std::string(kTerminal) + ".LOG"));
        ProgramLog().Open(gConstants.paths.gFilesPath + ".LOG");
        OrderLines(c.replies);
        EXPECT_EQ(ByOrder("77"), c.printed + "\x03\r\n");
        EXPECT_EQ(screen.Text(kMessageLine), c.line);
        EXPECT_TRUE(TextSays(Log(), c.logged)) << Log();
    }
}

TEST_F(LabelOnlineTest, AReplyThatRepeatsTheOneBeforeEndsTheOrder) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    stub.SetReply(TaskCode::LabelsByPurchaseOrder, OrderLineReply("A100", "x", "1"));
    EXPECT_EQ(ByOrder("77"), OrderLabel("A100", "Hammer", "0001") + "\x03\r\n");
    EXPECT_EQ(stub.Calls().size(), 2u);
    EXPECT_TRUE(Logged("Online: the labels reply for line 2 of order 77 repeats the one before"));
}

TEST_F(LabelOnlineTest, AnOrderStopsAtLine999) {
    Template({"31NUM N:"});
    Label_Read_Setup();
    stub.SetHandler([](const DispatcherCall& call) {
        // Each reply carries its line number as its comment, so no reply repeats the one before
        // and only the line limit ends the order.
        return DispatcherAnswer{200, OrderLineReply("A100", "x", "1", std::to_string(AskedLine(call)))};
    });
    std::string expected;
    // The template has only the NUM start piece, so each of the 999 labels is N:A100 and CR LF,
    // with no INT end.
    for (int k = 1; k <= 999; ++k) expected += "N:A100\r\n";
    EXPECT_EQ(ByOrder("77"), expected);
    EXPECT_EQ(stub.Calls().size(), 999u);
    EXPECT_TRUE(Logged("Online: order 77 stops at line 999, no more lines asked"));
}

TEST_F(LabelOnlineTest, ServerThatFailsEndsTheRunWithWhatWasPrinted) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    stub.SetHandler([](const DispatcherCall& call) {
        return AskedLine(call) == 1 ? DispatcherAnswer{200, OrderLineReply("A100", "x", "1")}
                                    : DispatcherAnswer{500, "Server Error"};
    });
    EXPECT_EQ(ByOrder("77"), OrderLabel("A100", "Hammer", "0001") + "\x03\r\n");
    EXPECT_EQ(screen.Text(kMessageLine), "Unsuccessful: Communication Error");

    // No server at all.
    std::string host;
    {
        // A stub created and destroyed at once leaves an address where nothing listens.
        DispatcherStub gone;
        host = gone.Host();
    }
    gConstants.servers.gServerUrls[0] = DispatcherUrl(host);
    // With no server, only the INT end piece prints.
    EXPECT_EQ(ByOrder("77"), "\x03\r\n");
    EXPECT_EQ(screen.Text(kMessageLine), "Unsuccessful: Communication Error");
}

TEST_F(LabelOnlineTest, LabelOutputThatCannotOpenSaysSo) {
    Template(kOrderTemplate);
    Label_Read_Setup();
    OrderLines({OrderLineReply("A100", "x", "1")});
    Map("LPT1=" + (dir / "missing/lp0") + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    screen.SetText(kEntryBox, "77");
    OnlineChains chains(&runner);
    Online_Label_By_Order(chains, CurrentSale());
    ASSERT_TRUE(runner.RunUntilIdle(60000));
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    // The open failure is shown on the message line in place of the communication result.
    EXPECT_EQ(screen.Text(kMessageLine), "Error: Unable to open printer port");
    EXPECT_TRUE(Logged(kOpenFailed));
}

TEST_F(LabelOnlineTest, ClassAndDepartmentComeFromTheProductMaster) {
    Template({"11NUM N:"});
    // Extra kinds 3 and 4 print the class and department that the back office returns for each
    // product.
    ExtraLines({"3Class: ", "4Dept: "});
    Label_Read_Setup();
    stub.SetHandler([](const DispatcherCall& call) {
        // Task 1 sends the sale line's product field as its data. Product 101 gets a class, while
        // the other reply has an empty class, which drops its Class line.
        if (call.Param("data") == "101")
            return DispatcherAnswer{200,
                                    "<category>HW</category><class>Tools</class><department>Hardware</department>"};
        return DispatcherAnswer{200, "<category>HW</category><class></class><department>Bulk</department>"};
    });
    SaleLine("A100", "Hammer", "1", 1);
    // SaleLine leaves the product field alone, so it is set here for each line.
    TestSale().lines[1].product = "101";
    SaleLine("B200", "Nails", "1", 1);
    TestSale().lines[2].product = "102";
    // Asked on the register's runner: nothing prints until the answers are
    // in, then the labels print on this thread. One question a product.
    Reg().runner = &runner;
    {
        screen.SetText(kEntryBox, "");
        PrinterCapture capture;
        Label_Print(CurrentSale());
        EXPECT_EQ(capture.bytes, "");
        // A single queued job holds the questions for both products.
        EXPECT_EQ(runner.Pending(), 1);
        ASSERT_TRUE(runner.RunUntilIdle(60000));
        EXPECT_EQ(capture.bytes, "N:A100\r\nClass: Tools\r\nDept: Hardware\r\nN:B200\r\nDept: Bulk\r\n");
    }
    Reg().runner = nullptr;
    const auto calls = stub.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Task 1 sends its keys in the order task, data, terminal.
    EXPECT_EQ(calls[0].Keys(), (std::vector<std::string>{"task", "data", "terminal"}));
    EXPECT_EQ(calls[0].Param("task"), "1");
    EXPECT_EQ(calls[0].Param("terminal"), kTerminal);
    EXPECT_EQ(calls[0].Param("data"), "101");
    EXPECT_EQ(calls[1].Param("data"), "102");

    // A back office that does not answer: the labels print without them, and
    // it is asked once, not for every label.
    stub.SetHandler([](const DispatcherCall&) { return DispatcherAnswer{500, ""}; });
    // The runner is gone, so the question is asked on this thread. After the first failure no more
    // questions are asked, and both labels print without class or department.
    EXPECT_EQ(Print(), "N:A100\r\nN:B200\r\n");
    // Only one request was added: B200 was never asked about.
    EXPECT_EQ(stub.Calls().size(), 3u);
    EXPECT_TRUE(Logged("Label_Print: the back office did not answer, class and department are left out"));

    // One that stops answering half way: the labels before it keep theirs.
    stub.SetHandler([](const DispatcherCall& call) {
        if (call.Param("data") == "101")
            return DispatcherAnswer{200, "<class>Tools</class><department>Hardware</department>"};
        return DispatcherAnswer{500, ""};
    });
    // The first product keeps its class and department; the failure on the second drops only its
    // own.
    EXPECT_EQ(Print(), "N:A100\r\nClass: Tools\r\nDept: Hardware\r\nN:B200\r\n");
    // Both products were asked about, so two requests were added.
    EXPECT_EQ(stub.Calls().size(), 5u);
}

}  // namespace
}  // namespace tarvo
