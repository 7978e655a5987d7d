// The receipt after Total and the X report, printer type "6", to a print
// server that takes the connection and never answers (a hung spooler): the
// key returns at once, the window is drawn meanwhile with its keys locked,
// the outcome shows once the server's limit has run out, and the window's
// close during the wait ends the register within 2 s.
#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_window.h"
#include "platform/program_lock.h"
#include "print/cups_fixture.h"
#include "read_text.h"
#include "register/print_page.h"
#include "register/total_key.h"
#include "sale/sale.h"
#include "screen/messages.h"

namespace tarvo::ui {
namespace {

using Steady = std::chrono::steady_clock;

constexpr auto kWithinASecond = std::chrono::seconds(1);
constexpr auto kEndsWithin = std::chrono::seconds(2);
constexpr int kOutcomeMs = 30000;

long long Ms(Steady::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Counts the paint events the window is served.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++painted;
        return false;
    }
    int painted = 0;
};

struct SilentPrintout {
    const char* name;
    bool receipt;  // the receipt after Total; else the X report (Print page key 3)
    bool closed;   // the window is closed during the wait
};
const SilentPrintout kSilentPrintouts[] = {{"ReceiptAfterTotal", true, false},
                                           {"ReceiptAfterTotalClosed", true, true},
                                           {"XReport", false, false},
                                           {"XReportClosed", false, true}};

class QuitDuringPrintTest : public DemoWindowTest, public ::testing::WithParamInterface<SilentPrintout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        // Read by the worker's libcups when it first asks for its server.
        ::setenv("CUPS_SERVER", server.Address().c_str(), 1);
        DemoWindowTest::SetUp();
    }
    void TearDown() override {
        DemoWindowTest::TearDown();
        ::unsetenv("CUPS_SERVER");
    }
    std::string Log() const { return ReadAll(dir / "Files/1234567.LOG"); }

    cups_fixture::SilentServer server;
};

TEST_P(QuitDuringPrintTest, TheKeyReturnsAtOnceTheWindowIsDrawnAndTheCloseEndsTheWait) {
    const SilentPrintout& c = GetParam();
    LogIn();
    if (HasFatalFailure()) return;
    gPrint.gScreenIsPrinter = false;
    gPrint.gPrintToScreen = false;
    gSettings.gPrinterType = PrinterType::Spooler;
    gSettings.gPrinterTypeText = "6";
    gSettings.gDrawerPort = 0;
    gSettings.gCountBeforeCashierReport = false;
    if (c.receipt) {
        // A sale paid in cash on the payment page.
        Type("1001");
        ASSERT_EQ(CurrentSale().LineCount(), 1);
        QTest::keyClick(entry, Qt::Key_F2);
        ASSERT_EQ(gReg.gKeyPage, KeyPage::Payment);
        Touch("mDept_1");  // nothing typed: the whole balance in cash
        if (HasFatalFailure()) return;
    }
    QWidget* key = W(Control::mDept, 1);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->isEnabled());

    const auto pressed = Steady::now();
    if (c.receipt)
        mTotalRegister_Click(CurrentSale());
    else
        Print_Process(CurrentSale(), 3);
    const auto held = Steady::now() - pressed;
    if (c.receipt) {
        EXPECT_TRUE(gSaleSave.gSaleFinished) << "the sale was not saved";
    }
    std::printf("%s: the key held the window's thread %lld ms\n", c.name, Ms(held));
    EXPECT_LT(held, kWithinASecond) << "the key held the window's thread";

    // The window is drawn during the wait.
    PaintCounter counter;
    window->installEventFilter(&counter);
    const auto asked = Steady::now();
    window->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.painted > 0; }, 1000)) << "the window was not drawn";
    std::printf("%s: the window was drawn %lld ms after it was asked\n", c.name, Ms(Steady::now() - asked));
    window->removeEventFilter(&counter);
    EXPECT_FALSE(key->isEnabled()) << "the keys are not locked during the wait";
    EXPECT_EQ(Log().find("A default USB printer is not specified"), std::string::npos)
        << "the outcome came before the server's limit\n"
        << Log();

    if (c.closed) {
        QTest::qWait(300);
        const auto closed = Steady::now();
        window->close();
        Data_CloseAll(gData);
        ProgramLog().Close();
        app.reset();
        ProgramFolder_Unlock();
        const auto took = Steady::now() - closed;
        std::printf("%s: the register ended %lld ms after the close\n", c.name, Ms(took));
        EXPECT_LT(took, kEndsWithin);
        return;
    }
    const std::string lost = "Printer_Open: A default USB printer is not specified. Printing disabled.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log().find(lost) != std::string::npos; }, kOutcomeMs)) << Log();
    EXPECT_NE(Log().find("Printer_Open: no default queue: no answer from " + server.Address()), std::string::npos)
        << Log();
    EXPECT_EQ(gSettings.gPrinterType, PrinterType::Off);
    if (c.receipt) {
        // The sale is saved; its end follows the printer's outcome.
        EXPECT_EQ(Screen().Text(kMessageLine).find(Msg(Message::PrinterErrorUnableToPrint)), 0u)
            << Screen().Text(kMessageLine);
    } else {
        EXPECT_TRUE(key->isEnabled()) << "the keys stay locked after the outcome";
    }
}

INSTANTIATE_TEST_SUITE_P(SilentPrintServer, QuitDuringPrintTest, ::testing::ValuesIn(kSilentPrintouts),
                         [](const ::testing::TestParamInfo<SilentPrintout>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarvo::ui
