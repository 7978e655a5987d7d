// The customer pole display on real outputs: socat pseudo-terminal pairs
// standing in for its serial port (the bytes read on the display's side),
// plain files for the parallel port, and device files that refuse data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/money.h"
#include "file_size_limit.h"
#include "log_events.h"
#include "print/devices.h"
#include "print/pole_display.h"
#include "print/print_services.h"
#include "pty_pair.h"
#include "register/register_fixture.h"
#include "sale/sale_view.h"
#include "sale/sales_page.h"
#include "sale/totals.h"
#include "screen/controls.h"
#include "screen/messages.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace std::string_literals;
using Pieces = std::vector<std::string>;

// Returns n blanks. The expected pieces use it to pad each text out to its field, for example
// "Welcome" plus 13 blanks to fill a 20-character line.
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Dereferences the parse result without checking it, so every text passed here must be one that
// Money::Parse accepts; all the amounts in this file are plain decimals.
Money M(const char* text) { return *Money::Parse(text); }

// Command bytes of the two command sets.
const std::string kInit0 = "\x1f";
// In set 0, each line piece is its prefix followed by exactly 20 characters of text. The amount
// piece after kCell27Set0 always carries 13 characters, as the cases below count out.
const std::string kLine1Set0 = "\x14\x11\x10\x00"s, kLine2Set0 = "\x10\x14", kCell27Set0 = "\x10\x1b";
// Set 1 sends a different initialisation on the parallel port than on a serial port, while set 0
// sends kInit0 on both.
const std::string kInit1Parallel = "\x1bI\x0e\x16";
const std::string kLine1Set1 = "\x1bH\x00"s, kLine2Set1 = "\x1bH\x14", kCell27Set1 = "\x1bH\x1b";
// On a serial port, set 1 sends this initialisation and then bare text with no per-line prefixes.
// Its second line holds 19 characters, so a screen is at most 39 characters.
const std::string kInit1Serial = "\x1f\x14\x0a\x0d";

// The register with its display operations wired to the display module, as
// the program wires them.
class DisplayServices : public RegisterServices {
public:
    // The qualified name calls the display module's free function, not this override, so the call
    // does not recurse.
    void Customer_Greeting() override { tarvo::Customer_Greeting(); }
    // Reads the module's global flag directly, so the register sees whatever the last display
    // operation left there.
    std::int16_t DisplayError() const override { return gDisplay.gDisplayError; }
    void Customer_Total(Money balanceDue, Money change, int lineCount) override {
        CustomerDevices().Customer_Total(balanceDue, change, lineCount);
    }
    void Customer_PriceChecker(const std::string& text, const std::string& price) override {
        CustomerDevices().Customer_PriceChecker(text, price);
    }
};

// The product the price check found: its text and price as the display is
// handed them.
struct PriceChecked {
    std::string text, price;
};
// Global because ShowPriceCheck sits in the case tables as a plain function pointer and cannot
// capture state. SetUp and Prepare reset it.
PriceChecked checked;

void AddLine(const std::string& description, double quantity, const char* extension) {
    // The count is incremented before it is used as an index, so the first line lands in lines[1]
    // and lines[0] is never written. This matches ShowProduct's 1-based lookup.
    const int n = ++TestSale().itemCount;
    TestSale().lines[static_cast<std::size_t>(n)].description = description;
    TestSale().lines[static_cast<std::size_t>(n)].quantity = quantity;
    // Only description, quantity and extension are set. The display is handed the stored
    // extension, so these screen cases need no unit price.
    TestSale().lines[static_cast<std::size_t>(n)].extension = M(extension);
}

// The sale's newest line on the display, as the sale's totals report it.
// The pole display's total, price check and thank-you for the register's
// sale, as the program shows them.
void ShowTotal() {
    const SaleState& s = TestSale();
    // The line count is passed along; with itemCount 0 the total writes nothing, as
    // NoDisplayOrNoSaleLineWritesNothing checks.
    CustomerDevices().Customer_Total(s.balanceDue, s.change, s.itemCount);
}
void ShowPriceCheck() { CustomerDevices().Customer_PriceChecker(checked.text, checked.price); }
// The line count comes through CurrentSale() rather than TestSale(). With no line, the thank-you
// writes nothing.
void ShowThankyou() { Customer_Thankyou(CurrentSale().LineCount()); }

void ShowProduct() {
    SaleTotals totals;
    totals.lineCount = TestSale().itemCount;
    // The range check keeps the index inside lines. With a count of 0, newest stays
    // default-constructed and Customer_Product writes nothing, as the no-line case shows.
    if (totals.lineCount >= 1 && totals.lineCount <= kMaxSaleLines) {
        const SaleLine& line = TestSale().lines[static_cast<std::size_t>(totals.lineCount)];
        totals.newest = {line.description, line.quantity, line.extension};
    }
    Customer_Product(totals);
}

// One screen: how the register gets there, and the pieces it sends in set 0,
// in set 1 on the parallel port and in set 1 on a serial port.
struct ScreenCase {
    // The name is streamed into every failure message, so a failing expectation says which screen
    // and which set.
    const char* name;
    // A std::function so that cases can be lambdas that set settings or add lines. show stays a
    // plain function pointer, matching the other tables in this file.
    std::function<void()> prepare;
    void (*show)();
    // set1Serial carries no command prefixes because serial set 1 sends only text after its
    // initialisation.
    Pieces set0, set1Parallel, set1Serial;
};

// Built fresh on each call. Prepare empties the sale before each prepare runs, so lines added here
// never pile up across cases.
std::vector<ScreenCase> ScreenCases() {
    const std::string hose = "GARDEN HOSE 25 FT GR";
    return {
        {"greeting, second line cut",
         [] {
             gSettings.gDisplayLine1 = "Welcome";
             // This text is 26 characters and is cut to its first 20, "Open 7 days a week, ",
             // keeping the trailing blank. Serial set 1 keeps 19 characters and so loses that
             // blank.
             gSettings.gDisplayLine2 = "Open 7 days a week, 8 to 8";
         },
         Customer_Greeting,
         {kLine1Set0 + "Welcome" + B(13), kLine2Set0 + "Open 7 days a week, "},
         {kLine1Set1 + "Welcome" + B(13), kLine2Set1 + "Open 7 days a week, "},
         {"Welcome" + B(13), "Open 7 days a week,"}},
        {"thank-you",
         [] { AddLine("Coffee mug", 1, "5"); },
         ShowThankyou,
         {kLine1Set0 + "Transaction Complete", kLine2Set0 + "     Thank You" + B(6)},
         {kLine1Set1 + "Transaction Complete", kLine2Set1 + "     Thank You" + B(6)},
         {"Transaction Complete", "     Thank You" + B(5)}},
        {"price check",
         [] {
             // The 30-character text is cut to its first 20, "GARDEN HOSE 25 FT GR". The price is
             // right-aligned: 14 blanks plus the 6-character "$12.50" make 20, or 13 blanks on
             // serial set 1.
             checked.text = "GARDEN HOSE 25 FT GREEN       ";
             checked.price = "$12.50";
         },
         ShowPriceCheck,
         {kLine1Set0 + hose, kLine2Set0 + B(14) + "$12.50"},
         {kLine1Set1 + hose, kLine2Set1 + B(14) + "$12.50"},
         {hose, B(13) + "$12.50"}},
        {"product, quantity 1",
         [] {
             AddLine("Tea towel", 2, "9.98");
             AddLine("Coffee mug", 1, "5");
         },
         ShowProduct,
         {kLine1Set0 + "Coffee mug" + B(10), kLine2Set0 + B(15) + "$5.00"},
         {kLine1Set1 + "Coffee mug" + B(10), kLine2Set1 + B(15) + "$5.00"},
         {"Coffee mug" + B(10), B(14) + "$5.00"}},
        {"product, quantity 2",
         [] { AddLine("Tea towel", 2, "9.98"); },
         ShowProduct,
         {kLine1Set0 + "Tea towel" + B(11), kLine2Set0 + "(x2)" + B(16), kCell27Set0 + B(8) + "$9.98"},
         {kLine1Set1 + "Tea towel" + B(11), kLine2Set1 + "(x2)" + B(16), kCell27Set1 + B(8) + "$9.98"},
         {"Tea towel" + B(11), "(x2)", B(10) + "$9.98"}},
        {"product returned: no dollar sign",
         [] { AddLine("Coffee mug", -1, "-5"); },
         ShowProduct,
         {kLine1Set0 + "Coffee mug" + B(10), kLine2Set0 + "(x-1)" + B(15), kCell27Set0 + B(8) + "-5.00"},
         {kLine1Set1 + "Coffee mug" + B(10), kLine2Set1 + "(x-1)" + B(15), kCell27Set1 + B(8) + "-5.00"},
         {"Coffee mug" + B(10), "(x-1)", B(9) + "-5.00"}},
        {"product by weight, no grouping in the amount",
         [] { AddLine("Smoked salmon", 1.25, "1234.5"); },
         ShowProduct,
         {kLine1Set0 + "Smoked salmon" + B(7), kLine2Set0 + "(x1.25)" + B(13), kCell27Set0 + B(5) + "$1234.50"},
         {kLine1Set1 + "Smoked salmon" + B(7), kLine2Set1 + "(x1.25)" + B(13), kCell27Set1 + B(5) + "$1234.50"},
         {"Smoked salmon" + B(7), "(x1.25)", B(4) + "$1234.50"}},
        {"product free of charge",
         [] { AddLine("Gift bag", 1, "0"); },
         ShowProduct,
         {kLine1Set0 + "Gift bag" + B(12), kLine2Set0 + B(16) + "0.00"},
         {kLine1Set1 + "Gift bag" + B(12), kLine2Set1 + B(16) + "0.00"},
         {"Gift bag" + B(12), B(15) + "0.00"}},
        {"total with change",
         [] {
             // Each amount is right-aligned after a 7-character label: 8 blanks plus "$0.00" make
             // 13. Serial set 1 shortens the second line by one blank, to 19 characters.
             AddLine("Coffee mug", 1, "5");
             TestSale().balanceDue = M("0");
             TestSale().change = M("1.5");
         },
         ShowTotal,
         {kLine1Set0 + "Total: " + B(8) + "$0.00", kLine2Set0 + "Change:" + B(8) + "$1.50"},
         {kLine1Set1 + "Total: " + B(8) + "$0.00", kLine2Set1 + "Change:" + B(8) + "$1.50"},
         {"Total: " + B(8) + "$0.00", "Change:" + B(7) + "$1.50"}},
        {"total without change: one line",
         [] {
             AddLine("Coffee mug", 1, "5");
             // With the change left at zero, only the first line is sent. "$1,234.50" has grouping
             // and is 9 characters, so 4 blanks fill the field. The by-weight product case above
             // shows $1234.50 without grouping.
             TestSale().balanceDue = M("1234.5");
         },
         ShowTotal,
         {kLine1Set0 + "Total: " + B(4) + "$1,234.50"},
         {kLine1Set1 + "Total: " + B(4) + "$1,234.50"},
         {"Total: " + B(4) + "$1,234.50"}},
    };
}

// On a serial port the pieces arrive back to back with nothing between them, so the expected
// stream is their plain join.
std::string Concat(const Pieces& pieces) {
    std::string out;
    for (const auto& p : pieces) out += p;
    return out;
}
// On the parallel port each piece ends with CR LF, so the pieces "a" and "b" become "a\r\nb\r\n".
std::string AsLines(const Pieces& pieces) {
    std::string out;
    for (const auto& p : pieces) out += p + "\r\n";
    return out;
}

class PoleDisplayTest : public RegisterTest {
protected:
    void SetUp() override {
        // The base setup runs first; only then is the folder, the service hook and the message
        // timer wiring laid over it.
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
        Reg().services = &display;
        MessageTimers_Connect(TimedMessage_Closed);
        // gDisplay and checked are globals that outlive a test, so each test starts them from
        // their defaults.
        gDisplay = DisplayState{};
        checked = PriceChecked{};
    }
    void TearDown() override {
        // The display is closed before the base teardown, so no port stays open into the next
        // test.
        Customer_Close();
        RegisterTest::TearDown();
    }
    // Writes the device map as NAME=path lines. In these tests, ports 1 to 6 and 9 are looked up
    // as COMn and port 7 as LPT1.
    void Map(const std::string& entries) { dir.Write(kDeviceMapFile, entries); }
    // The log's events, one a line, whatever the length of the folders named.
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        // Each search restarts one past the last hit, so overlapping occurrences are counted too.
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
    // A fresh sale, then the screen case's own state.
    static void Prepare(const ScreenCase& c) {
        // Empties the sale and the price-check product before the case adds its own state, so no
        // line from an earlier case is the newest.
        TestSale() = SaleState{};
        checked = PriceChecked{};
        c.prepare();
    }

    TestDir dir;
    DisplayServices display;
};

// ---------------------------------------------------------- serial port ----

TEST_F(PoleDisplayTest, SerialDisplayReceivesEveryScreenInBothCommandSets) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM2=" + pty.A() + "\n");
    gSettings.gDisplayPort = 2;
    for (int set : {0, 1}) {
        gSettings.gDisplayCommandSet = static_cast<std::int16_t>(set);
        const std::string& init = set == 0 ? kInit0 : kInit1Serial;
        for (const ScreenCase& c : ScreenCases()) {
            Prepare(c);
            // The flag is set first so that the check below proves a successful operation clears
            // it.
            gDisplay.gDisplayError = 1;
            c.show();
            EXPECT_EQ(gDisplay.gDisplayError, 0) << c.name << ", set " << set;
            // Each operation opens the port again, so every screen's bytes begin with the set's
            // initialisation.
            const std::string expected = init + Concat(set == 0 ? c.set0 : c.set1Serial);
            EXPECT_EQ(pty.ReadB(expected.size()), expected) << c.name << ", set " << set;
        }
    }
    EXPECT_EQ(pty.ReadB(1, 200), "") << "nothing after the last screen";
    EXPECT_EQ(Log(), "");
}

TEST_F(PoleDisplayTest, SerialOpenSendsTheInitialisationAt9600Baud) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM6=" + pty.A() + "\n");
    gSettings.gDisplayPort = 6;
    struct Case {
        int set;
        std::string init;
    };
    // A set of -3 is sent set 1's serial initialisation, the same as set 1.
    for (const Case& c : {Case{0, kInit0}, Case{1, kInit1Serial}, Case{-3, kInit1Serial}}) {
        gSettings.gDisplayCommandSet = static_cast<std::int16_t>(c.set);
        Customer_Open();
        EXPECT_EQ(gDisplay.gDisplayError, 0);
        EXPECT_EQ(pty.ReadB(c.init.size()), c.init) << "set " << c.set;
        // tcgetattr on the test's own descriptor for the A side reads the terminal settings the
        // display module left on that device. OPOST cleared means no output processing, so no byte
        // is inserted into the command bytes.
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.KeepA(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << "nothing added to the bytes";
    }
}

// -------------------------------------------------------- parallel port ----

TEST_F(PoleDisplayTest, ParallelDisplayTakesEachPieceAsALine) {
    const std::string file = dir.Write("lpt1.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gDisplayPort = 7;
    for (int set : {0, 1}) {
        gSettings.gDisplayCommandSet = static_cast<std::int16_t>(set);
        // The open is called alone first, to check that the parallel port gets the initialisation
        // followed by CR LF.
        Customer_Open();
        EXPECT_EQ(gDisplay.gDisplayError, 0);
        EXPECT_EQ(dir.Read("lpt1.out"), (set == 0 ? kInit0 : kInit1Parallel) + "\r\n") << "set " << set;
        for (const ScreenCase& c : ScreenCases()) {
            Prepare(c);
            c.show();
            EXPECT_EQ(gDisplay.gDisplayError, 0) << c.name << ", set " << set;
            // Each operation opens the device for output again after the
            // initialisation, so the file holds the screen's own pieces.
            EXPECT_EQ(dir.Read("lpt1.out"), AsLines(set == 0 ? c.set0 : c.set1Parallel)) << c.name << ", set " << set;
        }
    }
    EXPECT_EQ(Log(), "");
}

// --------------------------------------------------------- text cutting ----

TEST_F(PoleDisplayTest, TextsLongerThanTheirRoomAreCutAndAmountsKeepTheirEnd) {
    const std::string file = dir.Write("lpt1.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gDisplayPort = 7;
    struct Case {
        const char* name;
        int language;
        std::function<void()> prepare;
        void (*show)();
        Pieces pieces;  // set 0
    };
    const Case cases[] = {
        {"long description, amount wider than 13 cells",
         1,
         [] { AddLine("Extra long product description", 2, "123456789012.34"); },
         ShowProduct,
         {kLine1Set0 + "Extra long product d", kLine2Set0 + "(x2)" + B(16), kCell27Set0 + "3456789012.34"}},
        {"amount wider than the line",
         1,
         [] { AddLine("Boat", 1, "-123456789012345.67"); },
         ShowProduct,
         {kLine1Set0 + "Boat" + B(16), kLine2Set0 + "3,456,789,012,345.67"}},
        {"long quantity text",
         1,
         [] { AddLine("Nails", 1234567.123456789, "5"); },
         ShowProduct,
         {kLine1Set0 + "Nails" + B(15), kLine2Set0 + "(x1234567.12345679)" + B(1), kCell27Set0 + B(8) + "$5.00"}},
        {"price wider than the line",
         1,
         [] {
             checked.text = "Tractor";
             // This price is 22 characters; keeping the last 20 drops "$1".
             checked.price = "$123456789012345678.00";
         },
         ShowPriceCheck,
         {kLine1Set0 + "Tractor" + B(13), kLine2Set0 + "23456789012345678.00"}},
        {"due and change wider than 13 cells",
         1,
         [] {
             AddLine("Boat", 1, "5");
             // Both formatted amounts are longer than 13 characters, so only their last 13 follow
             // the 7-character labels, with no blank between.
             TestSale().balanceDue = M("123456789.5");
             TestSale().change = M("-1234567890");
         },
         ShowTotal,
         {kLine1Set0 + "Total: " + "23,456,789.50", kLine2Set0 + "Change:" + "34,567,890.00"}},
        {"French change label",
         2,
         [] {
             // Language 2 gives the 8-character label "Monnaie:", so the 13-character amount field
             // shrinks to 12: 7 blanks plus "$1.50".
             AddLine("Tasse", 1, "5");
             TestSale().change = M("1.5");
         },
         ShowTotal,
         {kLine1Set0 + "Total: " + B(8) + "$0.00", kLine2Set0 + "Monnaie:" + B(7) + "$1.50"}},
        {"French thank-you cut",
         2,
         [] { AddLine("Tasse", 1, "5"); },
         ShowThankyou,
         {kLine1Set0 + "Transaction Compl\xe9t\xe9", kLine2Set0 + "       Merci" + B(8)}},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        // Each case sets the language itself, so a French case cannot carry over into the case
        // after it.
        gSettings.gLanguage = static_cast<std::int16_t>(c.language);
        c.prepare();
        c.show();
        EXPECT_EQ(gDisplay.gDisplayError, 0) << c.name;
        // Each operation reopens the file for output, so only the current screen's pieces are
        // compared.
        EXPECT_EQ(dir.Read("lpt1.out"), AsLines(c.pieces)) << c.name;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(PoleDisplayTest, SerialSetOneNeverWritesTheLastCell) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    gSettings.gDisplayPort = 1;
    gSettings.gDisplayCommandSet = 1;
    struct Case {
        const char* name;
        int language;
        std::function<void()> prepare;
        void (*show)();
        std::string text;
    };
    // The second line always stops at 19 characters. In the first case, "(x-1234567.12345679" is
    // 19 characters, so the closing bracket and the amount are dropped. In the second, "(x12)"
    // takes 5 characters, leaving 14 for "123456789012.50", which keeps its last 14. In the French
    // case, "Monnaie:" plus 6 blanks plus "$1.50" make 19.
    const Case cases[] = {
        {"long quantity text leaves the amount no room", 1, [] { AddLine("Nails", -1234567.123456789, "-5"); },
         ShowProduct, "Nails" + B(15) + "(x-1234567.12345679"},
        {"amount cut to what the quantity leaves", 1, [] { AddLine("Boat", 12, "123456789012.5"); }, ShowProduct,
         "Boat" + B(16) + "(x12)" + "23456789012.50"},
        {"French change label", 2,
         [] {
             AddLine("Tasse", 1, "5");
             TestSale().change = M("1.5");
         },
         ShowTotal, "Total: " + B(8) + "$0.00" + "Monnaie:" + B(6) + "$1.50"},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        gSettings.gLanguage = static_cast<std::int16_t>(c.language);
        c.prepare();
        c.show();
        EXPECT_EQ(gDisplay.gDisplayError, 0) << c.name;
        // 20 characters on the first line plus 19 on the second make 39.
        EXPECT_EQ(c.text.size(), 39u) << c.name;
        const std::string expected = kInit1Serial + c.text;
        EXPECT_EQ(pty.ReadB(expected.size()), expected) << c.name;
    }
    EXPECT_EQ(pty.ReadB(1, 200), "");
}

// ----------------------------------------------------- nothing to show ----

TEST_F(PoleDisplayTest, NoDisplayOrNoSaleLineWritesNothing) {
    // LPT1 and COM1 both point at this file, so a write through either port would replace
    // "untouched".
    const std::string file = dir.Write("lpt1.out", "untouched");
    Map("LPT1=" + file + "\nCOM1=" + file + "\n");
    struct Case {
        const char* name;
        int port;
        int lines;
        void (*show)();
    };
    const Case cases[] = {
        {"no display: open", 0, 1, Customer_Open},
        {"no display: greeting", 0, 1, Customer_Greeting},
        {"no display: product", 0, 1, ShowProduct},
        {"no display: price check", 0, 1, ShowPriceCheck},
        {"port above 7: greeting", 8, 1, Customer_Greeting},
        {"negative port: total", -1, 1, ShowTotal},
        {"no line: product", 7, 0, ShowProduct},
        {"no line: total", 7, 0, ShowTotal},
        {"no line: thank-you", 1, 0, ShowThankyou},
    };
    for (const Case& c : cases) {
        TestSale() = SaleState{};
        if (c.lines) AddLine("Coffee mug", 1, "5");
        gSettings.gDisplayPort = static_cast<std::int16_t>(c.port);
        // Set beforehand so the check proves that even an operation that writes nothing clears the
        // flag.
        gDisplay.gDisplayError = 1;
        c.show();
        EXPECT_EQ(gDisplay.gDisplayError, 0) << c.name;
        EXPECT_EQ(dir.Read("lpt1.out"), "untouched") << c.name;
        // None of these cases may start the timer that brings the greeting back.
        EXPECT_FALSE(timers.Running(TimerId::Customer)) << c.name;
    }
    EXPECT_EQ(Log(), "");

    // Without a line the greeting and the price check still show.
    gSettings.gDisplayPort = 7;
    // The last case left the sale empty, so this price check runs with no sale line. "Mug" is
    // padded with 17 blanks, and "$5.00" is right-aligned after 15 blanks.
    checked.text = "Mug";
    checked.price = "$5.00";
    ShowPriceCheck();
    EXPECT_EQ(dir.Read("lpt1.out"), AsLines({kLine1Set0 + "Mug" + B(17), kLine2Set0 + B(15) + "$5.00"}));
}

// -------------------------------------------------------------- failures ----

TEST_F(PoleDisplayTest, PortThatCannotBeOpenedSetsTheErrorOnceLoggedPerOperation) {
    // The path names a device file that does not exist, so opening it fails.
    Map("COM3=" + (dir / "no-such-tty") + "\n");
    gSettings.gDisplayPort = 3;
    gSettings.gDisplayLine1 = "Welcome";
    Customer_Open();
    EXPECT_EQ(gDisplay.gDisplayError, 1);
    EXPECT_NE(Log().find("Customer_Open: Unable to open customer display port (cannot open " + (dir / "no-such-tty")),
              std::string::npos)
        << Log();

    AddLine("Coffee mug", 1, "5");
    checked.text = "Mug";
    // The flag is cleared before each operation, so the check shows that each one sets the flag
    // again through its own failed open.
    for (void (*show)() : {Customer_Greeting, ShowProduct, ShowTotal, ShowThankyou, ShowPriceCheck}) {
        gDisplay.gDisplayError = 0;
        show();
        EXPECT_EQ(gDisplay.gDisplayError, 1);
    }
    // One line per operation, all from the open: nothing was written.
    EXPECT_EQ(Count(Log(), "Customer_Open: Unable to open customer display port"), 6) << Log();
    EXPECT_EQ(Count(Log(), "Unable to write customer display port"), 0) << Log();
    // The failed price check wrote nothing, so the timer that would return to the greeting was not
    // started.
    EXPECT_FALSE(timers.Running(TimerId::Customer)) << "no return to the greeting after a failed price check";

    // A port that is not in the device map at all.
    gSettings.gDisplayPort = 9;
    // Port 9 has no entry in the map, so the failure names the port instead of a path.
    Customer_Open();
    EXPECT_EQ(gDisplay.gDisplayError, 1);
    EXPECT_NE(Log().find("Customer_Open: Unable to open customer display port (no device for COM9)"),
              std::string::npos);
}

TEST_F(PoleDisplayTest, DeviceRefusingTheInitialisationIsAnOpenFailure) {
    for (int port : {7, 4}) {
        // /dev/full opens but refuses every write, so both the parallel port (7) and the serial
        // port (4) fail while sending the initialisation. That failure is logged under
        // Customer_Open.
        Map("LPT1=/dev/full\nCOM4=/dev/full\n");
        gSettings.gDisplayPort = static_cast<std::int16_t>(port);
        Customer_Greeting();
        EXPECT_EQ(gDisplay.gDisplayError, 1) << port;
    }
    EXPECT_EQ(Count(Log(), "Customer_Open: Unable to open customer display port (write failed"), 2) << Log();
}

TEST_F(PoleDisplayTest, WriteFailingMidScreenKeepsWhatWasWrittenAndIsLogged) {
    // The log goes to a pipe the test reads, so that the file size limit
    // standing in for the refusing device does not also cut the log line.
    const std::string fifo = dir / "log.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With O_NONBLOCK, the open returns without waiting for a writer. With this reader in place,
    // the log can then open the FIFO for writing without blocking.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(ProgramLog().Open(fifo));

    const std::string file = dir.Write("lpt1.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gDisplayPort = 7;
    gSettings.gDisplayLine1 = "Welcome";
    gSettings.gDisplayLine2 = "Come again";
    {
        // The first line takes 4 bytes of prefix, 20 of text and 2 of CR LF, 26 in all; the limit
        // lasts only while the block runs.
        FileSizeLimit limit(26);  // the initialisation and the first line fit, the second does not
        Customer_Greeting();
    }
    EXPECT_EQ(gDisplay.gDisplayError, 1);
    EXPECT_EQ(dir.Read("lpt1.out"), kLine1Set0 + "Welcome" + B(13) + "\r\n");
    char buf[1024];
    // A single read takes whatever the log has already put into the pipe.
    const ssize_t n = ::read(reader, buf, sizeof buf);
    ::close(reader);
    // Puts the program back on the test folder, as SetUp did, before the next operation.
    UseTerminalFolder(dir.Path());
    ASSERT_GT(n, 0);
    const std::string log(buf, static_cast<std::size_t>(n));
    EXPECT_NE(log.find("Customer_Greeting: Unable to write customer display port"), std::string::npos) << log;
    // Exactly one CR LF means the failed write produced one log event.
    EXPECT_EQ(Count(log, "\r\n"), 1) << log;

    // The next operation that succeeds clears the flag.
    Customer_Greeting();
    EXPECT_EQ(gDisplay.gDisplayError, 0);
    // The greeting is written again in full, both lines, padded to 20 characters.
    EXPECT_EQ(dir.Read("lpt1.out"), AsLines({kLine1Set0 + "Welcome" + B(13), kLine2Set0 + "Come again" + B(10)}));
}

// ------------------------------------------------------ with the register ----

TEST_F(PoleDisplayTest, SaleGoesOnWhenTheDisplayIsDisconnected) {
    // Nothing is created at this path, so the display cannot be opened.
    Map("COM1=" + (dir / "unplugged") + "\n");
    gSettings.gDisplayPort = 1;
    TestSale().itemCount = 1;
    TestSale().lines[1].description = "Coffee mug";
    TestSale().lines[1].unitPrice = M("2.50");
    TestSale().lines[1].quantity = 2;
    TestSale().lines[1].priceUnits = 1;
    // The totals are still computed and the update still succeeds: 2 × 2.50 gives an extension of
    // 5. The display's failure shows only as the flag and the message line.
    ASSERT_TRUE(Totals_Update(CurrentSale()));
    EXPECT_EQ(TestSale().lines[1].extension, M("5"));
    EXPECT_EQ(TestSale().total, M("5"));
    EXPECT_EQ(gDisplay.gDisplayError, 1);
    EXPECT_EQ(screen.Text(kMessageLine), "Error: Customer Display is Disconnected");

    // Plugged in again: the next totals update shows the line.
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    screen.SetText(kMessageLine, "");
    TestSale().lines[1].quantity = 3;
    ASSERT_TRUE(Totals_Update(CurrentSale()));
    EXPECT_EQ(gDisplay.gDisplayError, 0);
    EXPECT_EQ(screen.Text(kMessageLine), "");
    // The display is opened again for this update, so the stream begins with kInit0.
    const std::string expected =
        kInit0 + kLine1Set0 + "Coffee mug" + B(10) + kLine2Set0 + "(x3)" + B(16) + kCell27Set0 + B(8) + "$7.50";
    EXPECT_EQ(pty.ReadB(expected.size()), expected);
}

// A display on a line that stopped taking bytes (its output stopped, as a
// display off line or a handshake never given): each line of the sale still
// goes in within a second and the sale's totals are right; the display's
// failure is logged.
TEST_F(PoleDisplayTest, SaleGoesOnWithinASecondWhenTheDisplayStopsTakingBytes) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    gSettings.gDisplayPort = 1;
    // TCOOFF suspends output on the A side, so bytes written there are held back and not delivered
    // to the other end.
    ASSERT_EQ(::tcflow(pty.KeepA(), TCOOFF), 0);
    const char* const prices[] = {"2.50", "1.25", "4.00"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TestSale().itemCount = n;
        SaleLine& line = TestSale().lines[static_cast<std::size_t>(n)];
        line.description = "Item " + std::to_string(n);
        line.unitPrice = M(prices[n - 1]);
        line.quantity = 1;
        line.priceUnits = 1;
        // Each update is timed on its own, so a single slow line cannot hide behind quick ones.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Totals_Update(CurrentSale()));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("line %d went in after %.3f s\n", n, took);
        EXPECT_LT(took, 1.0) << "the display held the sale";
        EXPECT_EQ(gDisplay.gDisplayError, 1);
    }
    // 2.50 + 1.25 + 4.00 = 7.75, so every line counted even though the display took no bytes.
    EXPECT_EQ(TestSale().total, M("7.75"));
    EXPECT_NE(Log().find("Unable to"), std::string::npos) << Log();
    ::tcflow(pty.KeepA(), TCOON);
}

TEST_F(PoleDisplayTest, ADiscountTheTotalsRefuseLeavesTheDisplayAsItWas) {
    const std::string file = dir.Write("lpt1.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gDisplayPort = 7;
    TestSale().taxRate = {0, 5, 0, 0};
    TestSale().itemCount = 1;
    TestSale().lines[1].description = "Mug";
    TestSale().lines[1].unitPrice = M("5");
    TestSale().lines[1].quantity = 1;
    TestSale().lines[1].taxFlags = "t  ";
    ASSERT_TRUE(Totals_Update(CurrentSale()));
    const std::string shown = AsLines({kLine1Set0 + "Mug" + B(17), kLine2Set0 + B(15) + "$5.00"});
    ASSERT_EQ(dir.Read("lpt1.out"), shown);

    // A negative sale discount that takes the taxed total beyond the currency range.
    screen.SetText(kEntryBox, "-900000000000000");
    // The refused entry leaves the discount at zero and no display operation fails, so the flag
    // stays 0 and the file still holds exactly the earlier screen.
    Sales_Process(CurrentSale(), 15);
    EXPECT_EQ(screen.Text(kMessageLine), "Invalid Entry");
    EXPECT_EQ(TestSale().saleDiscount, Money());
    EXPECT_EQ(gDisplay.gDisplayError, 0);
    EXPECT_EQ(dir.Read("lpt1.out"), shown);
}

TEST_F(PoleDisplayTest, PriceCheckReturnsToTheGreetingAfterTwelveSeconds) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM5=" + pty.A() + "\n");
    gSettings.gDisplayPort = 5;
    gSettings.gDisplayLine1 = "Hello";
    gSettings.gDisplayLine2 = "";
    checked.text = "Mug";
    checked.price = "$5.00";
    // A timer already running with a 500 ms interval is restarted by the price check at 12000 ms.
    timers.Start(TimerId::Customer, 500);  // a price check already under way starts over
    ShowPriceCheck();
    EXPECT_TRUE(timers.Running(TimerId::Customer));
    EXPECT_EQ(timers.Interval(TimerId::Customer), 12000);
    const std::string price = kInit0 + kLine1Set0 + "Mug" + B(17) + kLine2Set0 + B(15) + "$5.00";
    EXPECT_EQ(pty.ReadB(price.size()), price);

    // One tick fires the timer, which stops it and sends the greeting. The empty second line is
    // still written as 20 blanks.
    EXPECT_TRUE(timers.Tick(TimerId::Customer));
    EXPECT_FALSE(timers.Running(TimerId::Customer));
    const std::string greeting = kInit0 + kLine1Set0 + "Hello" + B(15) + kLine2Set0 + B(20);
    EXPECT_EQ(pty.ReadB(greeting.size()), greeting);
}

}  // namespace
}  // namespace tarvo
