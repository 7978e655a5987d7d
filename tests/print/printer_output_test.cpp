// The receipt printer output on real outputs: a private print server with a
// raw queue whose device is a TCP listener of the test, pseudo-terminal pairs
// standing in for serial ports, plain files for parallel ports, the panel
// Txt_Printer, and the capture backend.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "log_events.h"
#include "platform/background_runner.h"
#include "platform/serial_port.h"
#include "print/cups_fixture.h"
#include "print/devices.h"
#include "print/print_golden.h"
#include "print/print_text.h"
#include "print/printer_output.h"
#include "pty_pair.h"
#include "register/register_fixture.h"
#include "register/system_page.h"
#include "sale/sale_start.h"
#include "screen/controls.h"
#include "test_dir.h"

extern char** environ;

namespace tarvo {
namespace {

using namespace print_golden;

using namespace std::string_literals;

// Control sequences of the test printer.
const std::string kInit = "\x1b@";
// The literal is split in two because a hex escape takes every hex digit after it, and 'E' is a
// hex digit; written as one literal, the escape would take in the 'E'.
const std::string kTitleOn = "\x1b"
                             "E\x01";
// The s suffix keeps the trailing NUL byte, since a std::string built from a plain char pointer
// stops at the first NUL.
const std::string kTitleOff = "\x1b"
                              "E\x00"s;
// The s suffix is needed because both drawer codes hold NUL bytes; without it the string would end
// before them.
const std::string kDrawer1 = "\x1bp\x00\x19\xfa"s;
const std::string kDrawer2 = "\x1bp\x01\x19\xfa"s;
// The literal is split for the same reason as kTitleOn: 'd' is a hex digit and would become part
// of the escape.
const std::string kFeed = "\x1b"
                          "d\x03";
// The s suffix keeps the NUL at the end of the cut code.
const std::string kCut = "\x1dV\x00"s;

// A printout with every kind of piece: windows-1252 letters (e9 = e acute,
// ff = y diaeresis), a drawer kick inside the text, a title, a continued line.
void PrintSampleDocument() {
    // The expected bytes traced below show how Printer_Line(a, code, text) behaves. A first
    // argument of 1 ends the line after the text, and 0 leaves the line open. Code 2 goes before
    // its text. Codes 3 and 4 send their own code, and on the ports their text is dropped.
    Printer_Open();
    // ASSERT in a void helper returns only from the helper, so the caller's own status check is
    // what stops the test.
    ASSERT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    Printer_Line(1, 0, "Caf\xe9 R\xe9gion \xff");
    Printer_Line(0, 2, "TOTAL");
    Printer_Line(1, 3, "");
    Printer_Line(0, 0, "1,234.50");
    // The embedded drawer-kick bytes are plain text here and must pass through unchanged, NUL
    // included. The s suffix keeps that NUL.
    Printer_Line(1, 0, " kick:\x1bp\x00"s);
    // Code 4 sends kDrawer1 followed by a line end. Its text reaches neither the ports nor the
    // spooler, as both expected strings show.
    Printer_Line(1, 4, "ignored on ports");
    Printer_Close(true);
}
// The sample traced on a port: the open sends kInit and "\r\n", and each line that ends adds
// "\r\n". (0,2,"TOTAL") sends kTitleOn and the text, then (1,3,"") adds kTitleOff and "\r\n". The
// close appends kFeed and kCut.
const std::string kSampleOnPort = kInit + "\r\n" + "Caf\xe9 R\xe9gion \xff\r\n" + kTitleOn + "TOTAL" + kTitleOff +
                                  "\r\n" + "1,234.50 kick:\x1bp\x00\r\n"s + kDrawer1 + "\r\n" + kFeed + kCut;
// The spooler gets the same bytes as a port, except that each line ends in a bare "\n" instead of
// "\r\n".
const std::string kSampleOnSpooler = kInit + "\n" + "Caf\xe9 R\xe9gion \xff\n" + kTitleOn + "TOTAL" + kTitleOff + "\n" +
                                     "1,234.50 kick:\x1bp\x00\n"s + kDrawer1 + "\n" + kFeed + kCut;

class PrinterTest : public RegisterTest {
protected:
    // The seven codes are written before PrinterCodes_Load reads them, so every test starts with
    // this code set unless it changes the codes and loads them again.
    void SetUp() override {
        RegisterTest::SetUp();
        Reg().services.print = &printer;  // a sale start ends the print-to-screen mode
        // Resetting gPrint keeps a status, a no-init flag or a screen mode left by an earlier test
        // from leaking into this one.
        gPrint = PrintState{};
        // The device map and the terminal log are then read from and written to the test's own
        // folder.
        UseTerminalFolder(dir.Path());
        SetCode(1, kInit);
        SetCode(2, kTitleOn);
        SetCode(3, kTitleOff);
        SetCode(4, kDrawer1);
        SetCode(5, kDrawer2);
        SetCode(6, kFeed);
        SetCode(7, kCut);
        PrinterCodes_Load();
    }
    // The type is set to Off before the close, so a printout a failed test left open is closed
    // without reaching any device.
    void TearDown() override {
        PrinterCapture_End();
        gSettings.gPrinterType = PrinterType::Off;
        Printer_Close(true);
        RegisterTest::TearDown();
    }
    void Map(const std::string& entries) { dir.Write(kDeviceMapFile, entries); }
    // The terminal log in the test folder holds the messages that the failure cases look for.
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }
    // The cashier goes in at index 2, which leaves index 0 free to mean that nobody is logged in;
    // the drawer test relies on this.
    void LoginCashier(const std::string& key) {
        gData.CashierTable.resize(3);
        gData.CashierTable[2].CashierKey = key;
        gReg.gCashierIndex = 2;
    }

    TestDir dir;
    PrintingImpl printer;
};

// ---------------------------------------------------------------- tables ----

TEST(PrinterPortNames, EachPrinterTypeOpensItsDocumentedPort) {
    // Only the exact texts "0", "6" and "20" give no port name. An empty text, an unknown number
    // such as "11", a leading zero or a leading blank all fall back to lpt1.
    struct Case {
        const char* type;
        const char* port;
    };
    const Case cases[] = {
        {"0", ""},
        {"6", ""},
        {"20", ""},
        {"2", "lpt2"},
        {"5", "lpt3"},
        {"1", "lpt1"},
        {"11", "lpt1"},
        {"", "lpt1"},
        {"06", "lpt1"},
        {" 6", "lpt1"},
        {"3", "COM1:9600,N,8,1,ASC,LF"},
        {"4", "COM2:9600,N,8,1,ASC,LF"},
        {"7", "COM3:9600,N,8,1,ASC,LF"},
        {"8", "COM4:9600,N,8,1,ASC,LF"},
        {"9", "COM5:9600,N,8,1,ASC,LF"},
        {"10", "COM6:9600,N,8,1,ASC,LF"},
    };
    for (const auto& c : cases) {
        // The type as the settings file gives it.
        Settings s;
        std::string why;
        // The type is parsed the way a settings line carries it, with the key 880 in front, so the
        // check covers parsing and mapping together.
        ASSERT_TRUE(Setup_ApplyLine(s, std::string("880 ") + c.type, why));
        EXPECT_EQ(PrinterPort_Name(s.gPrinterType), c.port) << "type \"" << c.type << "\"";
    }
}

// Parity letters are taken in either case and given back upper-case. Options such as ASC and LF
// are accepted and change nothing. An empty text gives 9600,N,8,1. A bad parity, baud, data-bit
// count, wait number, or a wait above 65535 makes the whole text invalid.
TEST(SerialLineSettings, DeviceNamesGiveTheirLineSettings) {
    // CS, DS and CD without a number leave the line unchecked; with a number
    // they wait that many milliseconds for it.
    struct Case {
        const char* options;
        bool valid;
        int baud;
        char parity;
        int dataBits, stopBits;
        int ctsMs, dsrMs, cdMs;
    };
    const Case cases[] = {
        {"9600,N,8,1,ASC,LF", true, 9600, 'N', 8, 1, 0, 0, 0},
        {"2400,N,8,1,CS,DS,CD", true, 2400, 'N', 8, 1, 0, 0, 0},
        {"9600,N,8,1,CS500", true, 9600, 'N', 8, 1, 500, 0, 0},
        {"9600,N,8,1,cs0,ds1000,cd65535", true, 9600, 'N', 8, 1, 0, 1000, 65535},
        {"9600,N,8,1,DS", true, 9600, 'N', 8, 1, 0, 0, 0},
        {"9600,N,8,1,CD250", true, 9600, 'N', 8, 1, 0, 0, 250},
        {"19200,e,7,2", true, 19200, 'E', 7, 2, 0, 0, 0},
        {"", true, 9600, 'N', 8, 1, 0, 0, 0},
        {"9600,X,8,1", false, 0, 'N', 0, 0, 0, 0, 0},
        {"12345,N,8,1", false, 0, 'N', 0, 0, 0, 0, 0},
        {"9600,N,9,1", false, 0, 'N', 0, 0, 0, 0, 0},
        {"9600,N,8,1,CSX", false, 0, 'N', 0, 0, 0, 0, 0},
        {"9600,N,8,1,CD65536", false, 0, 'N', 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto s = LineSettings_Parse(c.options);
        ASSERT_EQ(s.has_value(), c.valid) << c.options;
        // An invalid text gives no settings, so there are no fields to compare.
        if (!s) continue;
        EXPECT_EQ(s->baud, c.baud) << c.options;
        EXPECT_EQ(s->parity, c.parity) << c.options;
        EXPECT_EQ(s->dataBits, c.dataBits) << c.options;
        EXPECT_EQ(s->stopBits, c.stopBits) << c.options;
        EXPECT_EQ(s->ctsWaitMs, c.ctsMs) << c.options;
        EXPECT_EQ(s->dsrWaitMs, c.dsrMs) << c.options;
        EXPECT_EQ(s->cdWaitMs, c.cdMs) << c.options;
    }
}

TEST(PrinterDeviceMap, MapFileNamesTheDevicesAndDefaultsFillTheRest) {
    TestDir d;
    // The map text covers, in order: two comment styles, blanks around a lowercase key, a CRLF
    // ending, and a duplicate COM2 whose later entry must win. It ends with a line without '=',
    // which must be ignored.
    d.Write(kDeviceMapFile,
            "# register ports\n; another comment\n com1 = /dev/ttyUSB0 \r\nLPT1=/tmp/lp.out\nSPOOLER=Receipts\n"
            "COM2=/dev/ttyUSB1\nCOM2=/dev/ttyACM0\nnot an entry\n");
    const DeviceMap map = DeviceMap_Load(d.Path());
    struct Case {
        const char* port;
        const char* path;
    };
    // Ports missing from the map fall back to their default device: COMn becomes /dev/ttyS(n-1)
    // and LPTn becomes /dev/lp(n-1), so COM3 gives /dev/ttyS2. Only COM1 to COM6 and LPT1 to LPT3
    // have defaults, so COM7, LPT4 and PRN give an empty path. Port names are matched in any case.
    const Case cases[] = {{"COM1", "/dev/ttyUSB0"},
                          {"com2", "/dev/ttyACM0"},
                          {"COM3", "/dev/ttyS2"},
                          {"COM6", "/dev/ttyS5"},
                          {"LPT1", "/tmp/lp.out"},
                          {"lpt3", "/dev/lp2"},
                          {"COM7", ""},
                          {"LPT4", ""},
                          {"PRN", ""}};
    for (const auto& c : cases) EXPECT_EQ(Device_Path(map, c.port), c.path) << c.port;
    EXPECT_EQ(Device_SpoolerQueue(map), "Receipts");
    // With no map file there is no spooler queue name, and the result is empty rather than an
    // error.
    EXPECT_EQ(Device_SpoolerQueue(DeviceMap_Load(d / "missing")), "");
}

// ------------------------------------------------------- capture backend ----

TEST_F(PrinterTest, PrinterCaptureGivesTheBytesOfEachPrinterType) {
    struct Case {
        PrinterType type;
        const std::string* expected;
    };
    // All port types give one identical byte stream, whether serial or parallel. Only the spooler
    // differs, by its line ends.
    const Case cases[] = {{PrinterType::Com1, &kSampleOnPort},
                          {PrinterType::Lpt1, &kSampleOnPort},
                          {PrinterType::Com6, &kSampleOnPort},
                          {PrinterType::Spooler, &kSampleOnSpooler}};
    for (const auto& c : cases) {
        gSettings.gPrinterType = c.type;
        // The capture object is made anew for each case, so each case's bytes start empty.
        PrinterCapture capture;
        PrintSampleDocument();
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << static_cast<int>(c.type);
        EXPECT_EQ(capture.bytes, *c.expected) << "type " << static_cast<int>(c.type);
    }
}

TEST_F(PrinterTest, PrinterCodeThreeCarriesItsTextOnlyOnTheSpooler) {
    struct Case {
        PrinterType type;
        std::string expected;
    };
    // On a port, code 3 drops its text and sends only the code and "\r\n". On the spooler the text
    // follows the code, with "\n" at the end.
    const Case cases[] = {{PrinterType::Com1, kTitleOff + "\r\n"}, {PrinterType::Spooler, kTitleOff + "after\n"}};
    for (const auto& c : cases) {
        gSettings.gPrinterType = c.type;
        gPrint.gPrintNoInit = true;
        PrinterCapture capture;
        Printer_Open();
        Printer_Line(1, 3, "after");
        // The flag is set again before the close, because the expected bytes hold no feed or cut,
        // only the single code-3 line.
        gPrint.gPrintNoInit = true;
        Printer_Close(true);
        EXPECT_EQ(capture.bytes, c.expected) << static_cast<int>(c.type);
    }
}

TEST_F(PrinterTest, PrinterOpenWithEmptyCodesSendsOnlyALineEnd) {
    // With all seven codes empty, the open still sends its line end and the close sends nothing;
    // this gives "\r\n" + "x\r\n".
    for (int k = 1; k <= 7; ++k) SetCode(k, "");
    PrinterCodes_Load();
    gSettings.gPrinterType = PrinterType::Com1;
    PrinterCapture capture;
    Printer_Open();
    Printer_Line(1, 0, "x");
    Printer_Close(true);
    EXPECT_EQ(capture.bytes, "\r\nx\r\n");
}

TEST_F(PrinterTest, PrinterLineWidthFollowsThePaperAndOffIsStatusFive) {
    gSettings.gPrinterType = PrinterType::Com1;
    PrinterCapture capture;
    gSettings.gWidePaper = 1;
    Printer_Open();
    // Wide paper gives 54 columns and narrow paper 40.
    EXPECT_EQ(gPrint.gLineWidth, 54);
    Printer_Close(true);
    gSettings.gWidePaper = 0;
    Printer_Open();
    EXPECT_EQ(gPrint.gLineWidth, 40);
    Printer_Close(true);

    // The bytes are cleared here because the two printouts above did send their codes to the
    // capture.
    capture.bytes.clear();
    gSettings.gPrinterType = PrinterType::Off;
    Printer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Off);
    Printer_Line(1, 0, "nothing");
    Printer_Close(true);
    // With the printer off, the open reports the Off status, the lines are thrown away, and the
    // close still reports Printed, with no bytes sent.
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(capture.bytes, "");
}

// ---------------------------------------------------------------- panel ----

TEST_F(PrinterTest, PrinterTypeTwentyAppendsTextThenLineBreakWithTitles) {
    gSettings.gPrinterType = PrinterType::Screen;
    // Hiding the panel first shows that the close does not show it.
    screen.SetText(kPrintout, "before\r\n");
    screen.SetVisible(kPrintout, false);
    Printer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    Printer_Line(1, 0, "Line one");
    Printer_Line(0, 2, "TITLE");
    Printer_Line(1, 3, "");
    Printer_Line(0, 0, "12.50");
    Printer_Line(1, 0, " end");
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    // Not cleared by the open, not shown by the close; codes never reach the panel.
    EXPECT_EQ(screen.Text(kPrintout), "before\r\n\r\nLine one\r\nTITLE\r\n12.50 end\r\n");
    EXPECT_FALSE(screen.Visible(kPrintout));
}

TEST_F(PrinterTest, PrinterToScreenModeClearsAndShowsThePanelWhateverTheType) {
    // COM1 has no device: in print-to-screen mode no port is opened.
    Map("COM1=" + (dir / "no-such-tty") + "\n");
    gSettings.gPrinterType = PrinterType::Com1;
    screen.SetText(kPrintout, "old printout");
    gPrint.gPrintToScreen = true;
    PrinterCapture capture;
    Printer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    Printer_Line(1, 0, "Header");
    Printer_Line(0, 2, "TITLE");
    Printer_Line(1, 3, "");
    Printer_Line(1, 0, "Tax 1,000.00");
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    // The close ends the print-to-screen mode, so it lasts for one printout only.
    EXPECT_FALSE(gPrint.gPrintToScreen);
    // Here the open replaced "old printout" instead of appending to it, unlike with the Screen
    // type.
    EXPECT_EQ(screen.Text(kPrintout), "\r\nHeader\r\nTITLE\r\nTax 1,000.00\r\n");
    EXPECT_TRUE(screen.Visible(kPrintout));
    EXPECT_EQ(capture.bytes, "");
}

// A line longer than the paper goes on at the start of the next line on the
// screen, as on paper (the blanks at the break dropped): the printout is
// never wider than its paper, so the panel never shrinks its text for it.
TEST_F(PrinterTest, OnTheScreenALineLongerThanThePaperGoesOnAtTheNext) {
    gSettings.gPrinterType = PrinterType::Screen;
    const std::string path = "/home/store/tarvo/WebOrders/demo-shop.example/Merchant2/00000001/export/orders.dat";
    struct Case {
        const char* name;
        std::int16_t widePaper;
        std::string expected;
    };
    const Case cases[] = {
        {"narrow paper, 40 columns", 0,
         "\r\n10:31:05 Fetched " + path.substr(0, 23) + "\r\n" + path.substr(23, 40) + "\r\n" + path.substr(63) +
             "\r\nNext line\r\n" + std::string(40, '-') + "\r\nA" + std::string(39, ' ') + "\r\nB\r\n"},
        {"wide paper, 54 columns", 1,
         "\r\n10:31:05 Fetched " + path.substr(0, 37) + "\r\n" + path.substr(37) + "\r\nNext line\r\n" +
             std::string(40, '-') + "\r\nA" + std::string(53, ' ') + "\r\nB\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gWidePaper = c.widePaper;
        screen.SetText(kPrintout, "");
        Printer_Open();
        Printer_Line(0, 0, "10:31:05 Fetched ");
        Printer_Line(1, 0, path);
        Printer_Line(1, 0, "Next line");
        Printer_Line(1, 0, std::string(40, '-'));
        Printer_Line(1, 0, "A" + std::string(c.widePaper ? 53 : 39, ' ') + "  B");
        Printer_Close(true);
        EXPECT_EQ(screen.Text(kPrintout), c.expected);
    }
    // gSettings is not reset by this fixture's SetUp, so the paper width is put back by hand.
    gSettings.gWidePaper = 0;
}

TEST_F(PrinterTest, PrinterToScreenModeEndsWhenANewSaleStarts) {
    gSettings.gPrinterType = PrinterType::Com1;
    gPrint.gPrintToScreen = true;
    // The sale start reaches the print service that SetUp installed, and that is what clears the
    // mode.
    Sale_Start(CurrentSale());
    EXPECT_FALSE(gPrint.gPrintToScreen);
    // The next printout goes to the printer again, not to the panel.
    screen.SetText(kPrintout, "");
    PrinterCapture capture;
    Printer_Open();
    Printer_Line(1, 0, "receipt");
    Printer_Close(true);
    EXPECT_EQ(capture.bytes, kInit + "\r\nreceipt\r\n" + kFeed + kCut);
    EXPECT_EQ(screen.Text(kPrintout), "");
}

// ---------------------------------------------------------- device files ----

TEST_F(PrinterTest, SerialPrinterReceivesTheBytesOnEachComPort) {
    struct Case {
        PrinterType type;
        const char* port;
    };
    const Case cases[] = {{PrinterType::Com1, "COM1"}, {PrinterType::Com4, "COM4"}, {PrinterType::Com6, "COM6"}};
    for (const auto& c : cases) {
        // A fresh pseudo-terminal pair is made for each case. The printer writes to end A, and the
        // test reads what arrived at end B.
        PtyPair pty(dir.Path());
        ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
        Map(std::string(c.port) + "=" + pty.A() + "\n");
        gSettings.gPrinterType = c.type;
        PrintSampleDocument();
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << static_cast<int>(c.type);
        // Reading exactly the sample's length waits for the whole printout and not just the first
        // bytes to arrive.
        EXPECT_EQ(pty.ReadB(kSampleOnPort.size()), kSampleOnPort) << static_cast<int>(c.type);
    }
}

TEST_F(PrinterTest, SerialPortTakesTheDocumentedLineSettings) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    struct Case {
        const char* options;
        speed_t speed;
    };
    const Case cases[] = {{"2400,N,8,1,CS,DS,CD", B2400}, {"9600,N,8,1,ASC,LF", B9600}};
    for (const auto& c : cases) {
        DevicePort port;
        std::string error;
        // Opening the port applies the parsed line settings to end A.
        ASSERT_TRUE(port.Open(pty.A(), LineSettings_Parse(c.options), error)) << error;
        termios t{};
        // KeepA is read while the port is still open, so the attributes checked are the ones the
        // open set.
        ASSERT_EQ(::tcgetattr(pty.KeepA(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.options;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << c.options;
        // With OPOST cleared the terminal does not translate output, so "\r\n" and code bytes
        // reach the device as sent.
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << "raw output, " << c.options;
        EXPECT_TRUE(port.Close(&error)) << error;
    }
}

TEST_F(PrinterTest, SerialPrinterMissingDeviceIsNeverSuccess) {
    Map("COM2=" + (dir / "no-such-tty") + "\n");
    gSettings.gPrinterType = PrinterType::Com2;
    Printer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    Printer_Line(1, 0, "lost");
    Printer_Close(true);
    // The close does not turn a failed open into success: the status stays other than Printed.
    EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_NE(Log().find("Printer_Open: HandlerPrinterOpen, Unable to open printer port"), std::string::npos);
    // The log names the missing device path as well as the failure.
    EXPECT_NE(Log().find("no-such-tty"), std::string::npos);
}

TEST_F(PrinterTest, ParallelPrinterWritesItsFileAndAMissingOneFails) {
    struct Case {
        PrinterType type;
        const char* port;
    };
    const Case cases[] = {{PrinterType::Lpt1, "LPT1"}, {PrinterType::Lpt2, "LPT2"}, {PrinterType::Lpt3, "LPT3"}};
    for (const auto& c : cases) {
        // The old content must be replaced by the printout, not added to.
        const std::string file = dir.Write("lp.out", "an older printout that is replaced");
        Map(std::string(c.port) + "=" + file + "\n");
        gSettings.gPrinterType = c.type;
        PrintSampleDocument();
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << static_cast<int>(c.type);
        EXPECT_EQ(dir.Read("lp.out"), kSampleOnPort) << static_cast<int>(c.type);
    }
    Map("LPT1=" + (dir / "missing/lp0") + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    Printer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    // A missing directory is not created: the open fails, and the close keeps the NotOpened
    // status.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(PrinterTest, PrinterOpenCutsOffTheUnfinishedPrintout) {
    const std::string file = dir.Write("lp.out", "");
    Map("LPT1=" + file + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    Printer_Open();
    // The second open throws away this unfinished printout, so only the second reaches the file.
    Printer_Line(1, 0, "first, never finished");
    Printer_Open();
    Printer_Line(1, 0, "second");
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(dir.Read("lp.out"), kInit + "\r\nsecond\r\n" + kFeed + kCut);
}

// ---------------------------------------------------------------- drawer ----

TEST_F(PrinterTest, DrawerOpensThroughThePrinterByTheCashierKey) {
    struct Case {
        PrinterType type;
        const char* cashierKey;  // nullptr: nobody logged in
        std::string expected;
    };
    const Case cases[] = {
        {PrinterType::Com1, "2001", kDrawer2 + "\r\n"},  {PrinterType::Com1, "1001", kDrawer1 + "\r\n"},
        {PrinterType::Com1, nullptr, kDrawer1 + "\r\n"}, {PrinterType::Com1, "", kDrawer1 + "\r\n"},
        {PrinterType::Spooler, "2", kDrawer2 + "\n"},    {PrinterType::Spooler, "12", kDrawer1 + "\n"},
    };
    for (const auto& c : cases) {
        // Index 0 is set each time, so a login from the previous case does not carry into a
        // nullptr case.
        gReg.gCashierIndex = 0;
        if (c.cashierKey) LoginCashier(c.cashierKey);
        gSettings.gPrinterType = c.type;
        PrinterCapture capture;
        Drawer_Open();
        // Opening the drawer through the printer sends only its code and a line end, with no
        // initialise, feed or cut.
        EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
        EXPECT_FALSE(gPrint.gPrintNoInit);
        EXPECT_EQ(capture.bytes, c.expected)
            << static_cast<int>(c.type) << " " << (c.cashierKey ? c.cashierKey : "(none)");
        // The next printout initialises, feeds and cuts again.
        capture.bytes.clear();
        Printer_Open();
        Printer_Close(true);
        // kInit is two bytes long, so the first two bytes show that the next printout initialises
        // again.
        EXPECT_EQ(capture.bytes.substr(0, 2), kInit);
        EXPECT_NE(capture.bytes.find(kCut), std::string::npos);
    }
}

TEST_F(PrinterTest, DrawerOnItsOwnPortSendsBellAndLineEnd) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    // A drawer port of 1 sends the drawer pulse to COM1 itself and not through the receipt
    // printer, even though the printer type is also Com1.
    gSettings.gDrawerPort = 1;
    gSettings.gPrinterType = PrinterType::Com1;  // the receipt printer is not touched
    PrinterCapture capture;
    gPrint.gPrintStatus = PrintStatus::Printed;
    Drawer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(pty.ReadB(3), "\x07\r\n");
    // Nothing reaches the printer capture, so the drawer's bytes went only to its own port.
    EXPECT_EQ(capture.bytes, "");
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.KeepA(), &t), 0);
    // The drawer port is opened at 2400 baud.
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
}

TEST_F(PrinterTest, DrawerPortThatFailsIsLoggedAndSetsTheStatus) {
    // The map points COM3 at a missing device, so the drawer port cannot be opened.
    Map("COM3=" + (dir / "no-drawer") + "\n");
    gSettings.gDrawerPort = 3;
    gSettings.gPrinterType = PrinterType::Off;
    gPrint.gPrintStatus = PrintStatus::Printed;
    Drawer_Open();
    // The failure on the drawer port replaces the Printed status set above.
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_NE(Log().find("Drawer_Open: Unable to use the cash drawer port COM3"), std::string::npos);
}

TEST_F(PrinterTest, DrawerWithNoPortAndNoPrinterOnlyClearsTheStatus) {
    gSettings.gDrawerPort = 0;
    gSettings.gPrinterType = PrinterType::Off;
    // With no drawer port and no printer there is nothing to send, but the status is still reset
    // to Printed.
    gPrint.gPrintStatus = PrintStatus::NotClosed;
    Drawer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
}

TEST_F(PrinterTest, DrawerOnAPrinterThatCannotOpenIsNeverSuccess) {
    Map("LPT1=" + (dir / "no-such-lp") + "\n");
    gSettings.gPrinterType = PrinterType::Lpt1;
    Drawer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    // A failed open on the printer still leaves the no-init flag off, so the next printout
    // initialises as usual.
    EXPECT_FALSE(gPrint.gPrintNoInit);
}

// --------------------------------------------------------------- spooler ----

using PrinterSpoolerTest = CupsSpoolerTest<PrinterTest>;

// Each ReceiveJob takes the next whole job the print server passed on, so the two checks also show
// that the printout and the drawer went out as two separate jobs.
TEST_F(PrinterSpoolerTest, PrinterSpoolerJobArrivesByteForByte) {
    gSettings.gPrinterType = PrinterType::Spooler;
    PrintSampleDocument();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(ReceiveJob(), kSampleOnSpooler);

    // The drawer through the spooler: its code alone, no initialise, feed or cut.
    LoginCashier("2999");
    Drawer_Open();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(ReceiveJob(), kDrawer2 + "\n");
}

// Printouts handed to the register's runner reach the print server in the
// order they were made and byte for byte as when they were sent on the
// spot; their outcome comes back with the runner's completions.
TEST_F(PrinterSpoolerTest, PrintoutsOnTheRunnerArriveInTheOrderMadeByteForByte) {
    gSettings.gPrinterType = PrinterType::Spooler;
    LoginCashier("2999");
    std::stop_source program;
    // Printouts made while the register has a runner are queued on it and only sent when
    // RunUntilIdle runs them, here with a 60000 ms limit.
    ManualRunner runner(program);
    Reg().runner = &runner;
    PrintSampleDocument();
    Drawer_Open();
    PrintSampleDocument();
    EXPECT_TRUE(runner.RunUntilIdle(60000));
    // The runner is a local that goes away with this test body. Unsetting it keeps TearDown's
    // close from queueing work on it.
    Reg().runner = nullptr;
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(ReceiveJob(), kSampleOnSpooler);
    EXPECT_EQ(ReceiveJob(), kDrawer2 + "\n");
    EXPECT_EQ(ReceiveJob(), kSampleOnSpooler);
}

// Printer Test (System key 7) waits for the print server off the window's
// thread; what the printer gets is the same.
TEST_F(PrinterSpoolerTest, PrinterTestArrivesByteForByte) {
    gSettings.gPrinterType = PrinterType::Spooler;
    // The message line repeats this type text after the result, giving "Successful 6".
    gSettings.gPrinterTypeText = "6";
    Printer_Test();
    // The printer test is one printout: the test line, five blank lines, then the usual feed and
    // cut.
    EXPECT_EQ(ReceiveJob(), kInit + "\n" + "This is a printer test.....\n" + "\n\n\n\n\n" + kFeed + kCut);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(Screen().Text(kMessageLine), "Printer Test Successful 6");
}

// A queue the server does not have, or one that refuses the job: the test
// fails, says so and logs why, as before.
TEST_F(PrinterSpoolerTest, PrinterTestOnAMissingOrRefusingQueueFails) {
    struct Case {
        const char* map;
        const char* logged;
        PrinterType after;
    } cases[] = {
        {"SPOOLER=NOSUCHQUEUE\n", "A default USB printer is not specified. Printing disabled.", PrinterType::Off},
        {"SPOOLER=REJQ\n", "Printer_Close: HandlerPrinterClose, Printer can not be closed", PrinterType::Spooler}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        Map(c.map);
        gSettings.gPrinterType = PrinterType::Spooler;
        gSettings.gPrinterTypeText = "6";
        Printer_Test();
        EXPECT_EQ(Screen().Text(kMessageLine), "Printer Test Failed 6");
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_EQ(gSettings.gPrinterType, c.after);
    }
}

TEST_F(PrinterSpoolerTest, PrinterSpoolerMissingQueueSwitchesPrintingOffAndFails) {
    Map("SPOOLER=NOSUCHQUEUE\n");
    gSettings.gPrinterType = PrinterType::Spooler;
    // The queue is asked for with the printout's bytes, at its close.
    Printer_Open();
    Printer_Line(1, 0, "lost");
    Printer_Close(true);
    // The failure appears only after the close, because that is when the queue is looked up; the
    // open above still succeeded.
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_EQ(gSettings.gPrinterType, PrinterType::Off);
    EXPECT_NE(Log().find("A default USB printer is not specified. Printing disabled."), std::string::npos);
    // From then on printing is off.
    Printer_Open();
    // With the type now Off, later opens report the Off status and send nothing.
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Off);
}

TEST_F(PrinterSpoolerTest, PrinterSpoolerRefusedJobLeavesCloseError) {
    Map("SPOOLER=REJQ\n");
    gSettings.gPrinterType = PrinterType::Spooler;
    Printer_Open();
    ASSERT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    Printer_Line(1, 0, "refused");
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotClosed);
    EXPECT_NE(Log().find("Printer_Close: HandlerPrinterClose, Printer can not be closed"), std::string::npos);
    // The log names the queue that refused the job as well as the error.
    EXPECT_NE(Log().find("REJQ"), std::string::npos);
}

TEST_F(PrinterSpoolerTest, PrintoutThatFailsPartWayIsNotSentHalfPrinted) {
    gSettings.gPrinterType = PrinterType::Spooler;
    Printer_Open();
    ASSERT_EQ(gPrint.gPrintStatus, PrintStatus::Printed);
    Printer_Line(1, 0, "half a receipt");
    // Abandoning the printout discards what was built so far, so "half a receipt" is never sent as
    // a job.
    print_text::Printout_Abandon("test: printout failed part-way");
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::FailedMidway);
    // The next job the printer receives is the next whole printout.
    PrintSampleDocument();
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    // The first job received is the whole sample, which shows that nothing of the abandoned
    // printout was queued ahead of it.
    EXPECT_EQ(ReceiveJob(), kSampleOnSpooler);
}

}  // namespace
}  // namespace tarvo
