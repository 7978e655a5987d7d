// The receipt on the spooler printer type: through the private print server
// as the printer receives it; against a print server that takes the
// connection and never answers (the register gives up within seconds and
// switches printing off for the run); and every printout asked for after
// that, which must report that it did not print, where printing switched
// off by the setting is no error.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "held_lookup.h"
#include "kernel/register_context.h"
#include "platform/background_runner.h"
#include "print/count_tickets.h"
#include "print/cups_fixture.h"
#include "print/inventory_documents.h"
#include "print/labels.h"
#include "print/office_slips.h"
#include "print/order_document.h"
#include "print/printer_output.h"
#include "print/receipt.h"
#include "print/receipt_fixture.h"
#include "print/spooler.h"
#include "test_dir.h"
#include "test_net.h"
#include "test_sale.h"

namespace tarvo {
namespace {

using namespace receipt_fixture;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using cups_fixture::SilentServer;

class SpoolerFailureTest : public ReceiptTest {
protected:
    void TearDown() override {
        cupsSetServer(nullptr);
        ReceiptTest::TearDown();
    }
};

TEST_F(SpoolerFailureTest, SilentPrintServerFailsTheReceiptWithinSecondsAndEveryLaterOneToo) {
    SilentServer server;
    ASSERT_TRUE(server.Ready());
    cupsSetServer(server.Address().c_str());
    gSettings.gPrinterType = PrinterType::Spooler;
    CashSale();
    ASSERT_TRUE(Sale_Save(CurrentSale()));

    const auto start = Clock::now();
    Receipt_Print(CurrentSale());
    const double took = SecondsSince(start);
    EXPECT_LT(took, 10.0);
    EXPECT_LT(took, (kSpoolerConnectMs + kSpoolerAnswerMs) / 1000.0 + 1.0);
    EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_EQ(gSettings.gPrinterType, PrinterType::Off);
    EXPECT_NE(Log().find("A default USB printer is not specified. Printing disabled."), std::string::npos) << Log();
    EXPECT_NE(Log().find("Printer_Open: no default queue: no answer from " + server.Address()), std::string::npos)
        << Log();

    // The next receipt of the run prints nothing, at once, and says so.
    gPrint.gPrintStatus = PrintStatus::Printed;
    const auto next = Clock::now();
    Receipt_Print(CurrentSale());
    EXPECT_LT(SecondsSince(next), 1.0);
    EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
    EXPECT_NE(Log().find("Print_Recipt: printing is off since the spooler printer could not be opened"),
              std::string::npos)
        << Log();
}

// The job of a printout whose queue was found, when the server then stops
// answering: every step of the job waits on the same bounded connection.
TEST_F(SpoolerFailureTest, SilentPrintServerRefusesAJobWithinSeconds) {
    SilentServer server;
    ASSERT_TRUE(server.Ready());
    cupsSetServer(server.Address().c_str());
    std::string error;
    const auto start = Clock::now();
    std::stop_source never;
    EXPECT_FALSE(Spooler_Submit("RAWQ", "receipt\n", error, never.get_token()));
    EXPECT_LT(SecondsSince(start), (kSpoolerConnectMs + kSpoolerAnswerMs) / 1000.0 + 1.0);
    EXPECT_NE(error.find("no answer from " + server.Address()), std::string::npos) << error;
}

// The program's stop during each wait on a print server that takes the
// connection and never answers: the wait ends within a slice of libcups'
// silence (0.25 s), not at the answer's limit (4 s).
TEST_F(SpoolerFailureTest, TheStopEndsEveryWaitOnASilentPrintServerAtOnce) {
    SilentServer server;
    ASSERT_TRUE(server.Ready());
    cupsSetServer(server.Address().c_str());
    struct Case {
        const char* name;
        std::function<bool(std::string&, std::stop_token)> wait;
    } const cases[] = {
        {"finding the queue",
         [](std::string& error, std::stop_token stop) {
             std::string queue;
             return Spooler_FindQueue("", queue, error, std::move(stop));
         }},
        {"sending a job",
         [](std::string& error, std::stop_token stop) {
             return Spooler_Submit("RAWQ", "receipt\n", error, std::move(stop));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source program;
        std::string error;
        bool ok = true;
        Clock::time_point ended;
        std::thread worker([&] {
            cupsSetServer(server.Address().c_str());  // libcups keeps it per thread
            ok = c.wait(error, program.get_token());
            ended = Clock::now();
            cupsSetServer(nullptr);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto stopped = Clock::now();
        program.request_stop();
        worker.join();
        const double took = std::chrono::duration<double>(ended - stopped).count();
        std::printf("%s: ended %.3f s after the stop\n", c.name, took);
        EXPECT_FALSE(ok);
        EXPECT_LT(took, 1.0);
        EXPECT_NE(error.find("stopped"), std::string::npos) << error;
    }
}

// A print server that refuses the connection: the log names the server and
// how it refused, under the printer's loss, as it names a name that did not
// resolve.
TEST_F(SpoolerFailureTest, ARefusedPrintServerIsNamedWithHowItRefused) {
    ClosedPort refusing;
    ASSERT_TRUE(refusing.Bound());
    const std::string server = "127.0.0.1:" + std::to_string(refusing.Port());
    cupsSetServer(server.c_str());
    gSettings.gPrinterType = PrinterType::Spooler;
    CashSale();
    ASSERT_TRUE(Sale_Save(CurrentSale()));
    Receipt_Print(CurrentSale());
    EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
    const std::string lost = "Printer_Open: A default USB printer is not specified. Printing disabled.";
    const std::string why = "Printer_Open: print server " + server + " refused the connection (Connection refused)";
    const std::string log = Log();
    ASSERT_NE(log.find(lost), std::string::npos) << log;
    EXPECT_NE(log.find(why, log.find(lost)), std::string::npos) << log;
    EXPECT_EQ(log.find("Bad file descriptor"), std::string::npos) << log;
}

// The print server given by a name the name server holds unanswered (30 s):
// the receipt gives up within the connect's limit and the log says the name
// did not resolve; the program's stop ends the lookup at once. The receipt
// runs on a thread of the test that sees the held name server, as the
// window's thread would.
TEST_F(SpoolerFailureTest, APrintServerNameThatDoesNotResolveEndsWithinTheConnectLimitOrAtTheStop) {
    TestDir scratch;
    HeldLookup lookup{scratch.Path()};
    if (!lookup.Possible()) GTEST_SKIP() << "no mount namespace can be made here (needs CAP_SYS_ADMIN)";
    const std::string server = std::string(kHeldName) + ":631";
    gSettings.gPrinterType = PrinterType::Spooler;
    CashSale();
    ASSERT_TRUE(Sale_Save(CurrentSale()));
    std::stop_source program;
    // The printout's wait runs on the register's runner, with the program's
    // stop; here on the thread that sends, as an inline runner does.
    InlineRunner runner(program.get_token());
    Reg().runner = &runner;
    struct Case {
        const char* name;
        bool stopped;  // the program's stop requested during the lookup
    } cases[] = {{"bounded", false}, {"stopped", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSettings.gPrinterType = PrinterType::Spooler;
        gPrint.gPrinterLost = false;
        double took = -1;
        bool entered = false;
        std::thread window([&] {
            entered = lookup.Enter();
            if (!entered) return;
            cupsSetServer(server.c_str());  // libcups keeps it per thread
            const auto start = Clock::now();
            Receipt_Print(CurrentSale());
            took = SecondsSince(start);
            cupsSetServer(nullptr);
        });
        if (c.stopped) {
            for (int i = 0; i < 200 && !lookup.Asked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            program.request_stop();
        }
        window.join();
        ASSERT_TRUE(entered);
        EXPECT_NE(gPrint.gPrintStatus, PrintStatus::Printed);
        if (c.stopped) {
            EXPECT_LT(took, 1.5);
        } else {
            EXPECT_GE(took, kSpoolerConnectMs / 1000.0 - 0.1);
            EXPECT_LT(took, (kSpoolerConnectMs + kSpoolerAnswerMs) / 1000.0);
            EXPECT_NE(Log().find("Printer_Open: print server " + server +
                                 " did not resolve: no answer from the name "
                                 "server in " +
                                 std::to_string(kSpoolerConnectMs) + " ms"),
                      std::string::npos)
                << Log();
        }
    }
    Reg().runner = nullptr;
}

// Printing off by the setting is nothing to do; off because the printer was
// lost, every printout that was asked for did not print.
TEST_F(SpoolerFailureTest, PrintoutsWhilePrintingIsOffReportAnErrorOnlyWhenThePrinterWasLost) {
    struct Case {
        const char* name;  // as it names itself in the log
        std::function<void()> print;
        PrintStatus offBySetting, lost;
    };
    const Case cases[] = {
        {"Print_Recipt", [] { Receipt_Print(CurrentSale()); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Order_Print", [] { Order_Print(CurrentSale()); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Purchase_Print", [] { Purchase_Print(); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Adjustment_Print", [] { Adjustment_Print(); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Print_NewClient", [] { Print_NewClient(1, 2); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Print_NewProduct", [] { Print_NewProduct(0, 2); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"PhysicalStart_Print", [] { PhysicalStart_Print(gReg.gDateText); }, PrintStatus::Printed,
         PrintStatus::NotOpened},
        {"Item_PrintLine", [] { Item_PrintLine(TestSale().lines[1]); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Drawer_Open", [] { Drawer_Open(); }, PrintStatus::Printed, PrintStatus::NotOpened},
        {"Printer_Open",
         [] {
             Printer_Open();
             Printer_Line(1, 0, "text");
             Printer_Close(true);
         },
         PrintStatus::Printed, PrintStatus::Off},
        {"Label output", [] { Label_Print(CurrentSale()); }, PrintStatus::Off, PrintStatus::NotOpened},
    };
    gSettings.gPrinterType = PrinterType::Off;
    gSettings.gDrawerPort = 0;
    for (const bool lost : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lost ? ", printer lost" : ", off by the setting"));
            gPrint.gPrinterLost = lost;
            // A status none of them leaves, so each case shows what it set.
            gPrint.gPrintStatus = static_cast<PrintStatus>(9);
            c.print();
            EXPECT_EQ(gPrint.gPrintStatus, lost ? c.lost : c.offBySetting);
            const bool logged = Log().find(std::string(c.name) + ": printing is off since") != std::string::npos;
            EXPECT_EQ(logged, lost) << Log();
        }
    }
}

using ReceiptSpoolerTest = CupsSpoolerTest<ReceiptTest>;

TEST_F(ReceiptSpoolerTest, ReceiptGoesToThePrivatePrintServerWhole) {
    gSettings.gPrinterType = PrinterType::Spooler;
    CashSale();
    ASSERT_TRUE(Sale_Save(CurrentSale()));
    Receipt_Print(CurrentSale());
    EXPECT_EQ(gPrint.gPrintStatus, PrintStatus::Printed) << Log();
    const std::string received = ReceiveJob();
    PrinterCapture expected;
    Receipt_Print(CurrentSale());
    EXPECT_NE(expected.bytes.find("Total:"), std::string::npos);
    EXPECT_EQ(received, expected.bytes);
}

}  // namespace
}  // namespace tarvo
