// The printer and drawer ports when the device does not take the bytes: a
// drawer interface that never raises clear-to-send, and a receipt printer or
// drawer whose line stops taking output (a pseudo-terminal whose output is
// stopped with tcflow, as a printer off line or a handshake never given).
// Every case must come back within the port's deadline, and a printout that
// did not leave is never reported as printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "config/settings.h"
#include "kernel/register_context.h"
#include "log_events.h"
#include "platform/background_runner.h"
#include "platform/serial_port.h"
#include "print/devices.h"
#include "print/printer_output.h"
#include "pty_pair.h"
#include "register/register_fixture.h"
#include "test_dir.h"

namespace tarvo {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class PrinterStallTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
    }
    void TearDown() override {
        gSettings.gPrinterType = PrinterType::Off;
        Printer_Close(true);
        RegisterTest::TearDown();
    }
    void Map(const std::string& entries) { dir.Write(kDeviceMapFile, entries); }
    std::string Log() const { return LogText(dir.Read("Files/1234567.LOG")); }

    TestDir dir;
};

// The drawer's port setting names CS, DS and CD without a number: none of the
// lines is checked. A pseudo-terminal never raises CTS, like a drawer
// interface that leaves it unwired: the kick still leaves at once.
TEST_F(PrinterStallTest, DrawerPortWithoutHandshakeSendsAndClosesAtOnce) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM2=" + pty.A() + "\n");
    gSettings.gDrawerPort = 2;
    gPrint.gPrintStatus = PrintStatus::Printed;
    const auto start = Clock::now();
    Drawer_Open();
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(pty.ReadB(3), "\x07\r\n");
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.KeepA(), &t), 0);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u) << "carrier detect must not be required";
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "the output must not wait for CTS";
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
}

// The tty stops its output (TCOOFF): writes are refused and poll never
// reports room, as with a printer that stopped taking bytes.
class StoppedOutput {
public:
    explicit StoppedOutput(int fd) : fd_(fd) { stopped_ = ::tcflow(fd_, TCOOFF) == 0; }
    ~StoppedOutput() { Restart(); }
    bool Stopped() const { return stopped_; }
    void Restart() {
        if (stopped_) ::tcflow(fd_, TCOON);
        stopped_ = false;
    }

private:
    int fd_;
    bool stopped_ = false;
};

// The port's default deadline for a few bytes, with room for a loaded machine.
const double kWithinDeadline = kPortMarginMs / 1000.0 + 1.5;

TEST_F(PrinterStallTest, StalledReceiptPrinterFailsWithinTheDeadlineAndTheNextPrintoutIsWhole) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    gSettings.gPrinterType = PrinterType::Com1;
    {
        StoppedOutput stop(pty.KeepA());
        ASSERT_TRUE(stop.Stopped());
        const auto start = Clock::now();
        Printer_Open();
        Printer_Line(1, 0, "never printed");
        Printer_Close(true);
        EXPECT_LT(SecondsSince(start), kWithinDeadline);
        EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
        EXPECT_NE(Log().find("Printer_Line: Unable to write to the printer port"), std::string::npos) << Log();
    }
    // Nothing of the failed printout is left to come out after it.
    Printer_Open();
    Printer_Line(1, 0, "next");
    Printer_Close(true);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    EXPECT_EQ(pty.ReadB(8, 2000), "\r\nnext\r\n");
}

// With the register's runner a printer whose port stopped taking bytes
// holds nothing on the window's thread: the open, the lines and the close
// return at once, the port's wait runs on the runner, and the program's
// stop ends it there at once; no outcome comes back after the stop.
TEST_F(PrinterStallTest, AStalledPortPrinterWaitsOnTheRunnerWhereTheStopEndsIt) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM1=" + pty.A() + "\n");
    struct Case {
        const char* name;
        bool drawerPort;  // the drawer's own port; else the receipt printer
    } const cases[] = {{"receipt printer", false}, {"drawer port", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gPrinterType = c.drawerPort ? PrinterType::Off : PrinterType::Com1;
        gSettings.gDrawerPort = c.drawerPort ? 1 : 0;
        StoppedOutput stop(pty.KeepA());
        ASSERT_TRUE(stop.Stopped());
        std::stop_source program;
        auto runner = std::make_unique<ManualRunner>(program);
        Reg().runner = runner.get();
        gPrint.gPrintStatus = PrintStatus::Printed;
        const auto start = Clock::now();
        if (c.drawerPort) {
            Drawer_Open();
        } else {
            Printer_Open();
            Printer_Line(1, 0, std::string(200, 'x'));
            Printer_Close(true);
        }
        const double held = SecondsSince(start);
        std::printf("%s: the window's thread was held %.3f s\n", c.name, held);
        EXPECT_LT(held, 0.5) << "the window's thread waited for the port";
        // The work is in the port's wait by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto stopped = Clock::now();
        runner.reset();  // requests the stop and waits for the work in hand
        const double took = SecondsSince(stopped);
        std::printf("%s: the port's wait ended %.3f s after the stop\n", c.name, took);
        EXPECT_LT(took, 1.0);
        Reg().runner = nullptr;
        EXPECT_EQ(Log().find("Unable to"), std::string::npos) << "an outcome came back after the stop\n" << Log();
        stop.Restart();
        EXPECT_EQ(pty.ReadB(1, 300), "") << "bytes of the stopped printout came out later";
    }
}

TEST_F(PrinterStallTest, StalledDrawerPortFailsWithinTheDeadline) {
    PtyPair pty(dir.Path());
    ASSERT_TRUE(pty.Ready()) << "socat pseudo-terminal pair did not start";
    Map("COM4=" + pty.A() + "\n");
    gSettings.gDrawerPort = 4;
    gPrint.gPrintStatus = PrintStatus::Printed;
    StoppedOutput stop(pty.KeepA());
    ASSERT_TRUE(stop.Stopped());
    const auto start = Clock::now();
    Drawer_Open();
    EXPECT_LT(SecondsSince(start), kWithinDeadline);
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::NotOpened);
    EXPECT_NE(Log().find("Drawer_Open: Unable to use the cash drawer port COM4"), std::string::npos) << Log();
}

}  // namespace
}  // namespace tarvo
