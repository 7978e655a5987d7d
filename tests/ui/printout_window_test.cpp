// The on-screen printout of the demo store (printer type 20, PrintToScreen)
// in the real register window, offscreen: every printout shows, one after
// the other, and a title, double width on paper, lines up with the amounts.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "demo_window.h"
#include "kernel/register_state.h"
#include "log_events.h"
#include "print/printer_output.h"
#include "test_sale.h"
#include "ui/cash_count_form.h"

namespace tarvo::ui {
namespace {

class PrintoutWindowTest : public DemoWindowTest {
protected:
    // The printout on the screen holds `text`; Enter then closes it (and
    // shows the next one when `more` wait behind it).
    void ExpectShownThenClose(const char* step, const QString& text, bool more = false) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Printout()->isVisible()) << "nothing on the screen; message line: " << Screen().Text(kMessageLine);
        EXPECT_TRUE(Printout()->toPlainText().contains(text)) << Printout()->toPlainText().toStdString();
        QTest::keyClick(entry, Qt::Key_Return);
        EXPECT_EQ(Printout()->isVisible(), more);
    }
    // The x where the text of the panel's line holding `text` ends.
    int LineEnd(const QString& text) {
        QTextDocument* doc = Printout()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (!b.text().contains(text)) continue;
            QTextCursor c(b);
            c.movePosition(QTextCursor::EndOfBlock);
            return Printout()->cursorRect(c).left();
        }
        ADD_FAILURE() << "no line holds " << text.toStdString();
        return -1;
    }
};

// A paid-out slip, a deposit slip, then a report, then a sale's receipt:
// each one shows.
TEST_F(PrintoutWindowTest, EveryPrintoutShowsOneAfterTheOther) {
    LogIn();
    Touch("BSys_5");    // Special
    Touch("mDept_23");  // Paid Out
    Type("5");
    ExpectShownThenClose("the paid-out slip", "PAID OUT");
    if (HasFatalFailure()) return;

    Touch("BSys_5");
    QTest::keyClicks(entry, "200");
    Touch("mDept_7");  // Deposit Safe (deposits are on in the demo)
    ExpectShownThenClose("the deposit slip", "200.00");
    if (HasFatalFailure()) return;

    Touch("BSys_4");   // Print
    Touch("mDept_3");  // the X report
    ExpectShownThenClose("the X report after the slip", "Terminal: 1234567");
    if (HasFatalFailure()) return;

    Type("1001");
    QTest::keyClick(entry, Qt::Key_F2);
    QTest::keyClicks(entry, "20");
    Touch("mDept_1");
    QTest::keyClick(entry, Qt::Key_F1);
    ExpectShownThenClose("the receipt after the report", "Thank you for shopping with us");
}

// The demo has a label template (Files/1234567.LBL) and prints on its
// screen: Print, then Print Label, shows a label of each line of the sale
// there, in the format typed ("2"), never a printer error.
TEST_F(PrintoutWindowTest, TheSaleLabelsShowOnTheScreen) {
    LogIn();
    Type("1001");
    Touch("BSys_4");    // Print
    Touch("mDept_16");  // Print Label
    ASSERT_TRUE(Printout()->isVisible()) << "nothing on the screen; message line: " << Screen().Text(kMessageLine);
    EXPECT_TRUE(Printout()->toPlainText().contains("---------- Demo Store ----------\nCode: 1001\nItem: Coffee 1 "
                                                   "lb\nPrice: $8.99\nLabels: 0001\n-------"))
        << Printout()->toPlainText().toStdString();
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_FALSE(Printout()->isVisible());

    Touch("BSys_4");
    QTest::keyClicks(entry, "2");
    Touch("mDept_16");
    ExpectShownThenClose("format 2", "========== Demo Store ==========\nCode: 1001\n Coffee 1 lb\n $8.99 each\n====");
    const std::string log = LogText(dir.Read("Files/1234567.LOG"));
    EXPECT_EQ(log.find("printer port"), std::string::npos) << log;
}

// The cash count ends with its slip and then the cashier report: both show,
// the slip first, each until Enter.
TEST_F(PrintoutWindowTest, TheCashCountSlipShowsBeforeTheCashierReport) {
    LogIn();
    Touch("BSys_4");   // Print
    Touch("mDept_2");  // Cashier Report: the count comes first in the demo
    CashCountWindow* count = app->CashCount();
    ASSERT_NE(count, nullptr);
    ASSERT_TRUE(count->isVisible());
    QTest::mouseClick(count->cmd_Cash(0), Qt::LeftButton);
    QTest::mouseClick(count->cmd_NumberPad(2), Qt::LeftButton);
    QTest::mouseClick(count->Cmd_Print(), Qt::LeftButton);
    ASSERT_FALSE(count->isVisible());
    ExpectShownThenClose("the cash count slip", "CASH SUMMARY", true);
    if (HasFatalFailure()) return;
    ExpectShownThenClose("the cashier report after the slip", "CASHIER REPORT");
    if (HasFatalFailure()) return;
    // The register is back: a sale goes on as usual.
    Type("1001");
    EXPECT_EQ(TestSale().itemCount, 1);
}

// A printout with a line far longer than the paper (the communication log
// names a whole folder) is drawn in the same text size as any other: the
// line goes on at the next, nothing is shrunk.
TEST_F(PrintoutWindowTest, ALongLineIsWrappedNotShrunk) {
    LogIn();
    Touch("BSys_4");   // Print
    Touch("mDept_3");  // the X report
    ASSERT_TRUE(Printout()->isVisible());
    const QFont usual = Printout()->font();
    const int usualWidth = QFontMetrics(usual).horizontalAdvance(QLatin1Char('0'));
    QTest::keyClick(entry, Qt::Key_Return);

    const std::string folder = dir.Path() + "/WebOrders/demo-shop.example/Merchant2/00000001/export/orders.dat";
    Printer_Open();
    Printer_Line(1, 0, "10:31:05 Fetched " + folder);
    Printer_Line(1, 0, "10:31:06 Done");
    Printer_Close(true);
    ASSERT_TRUE(Printout()->isVisible());
    EXPECT_EQ(QFontMetrics(Printout()->font()).horizontalAdvance(QLatin1Char('0')), usualWidth);
    EXPECT_EQ(Printout()->font().pointSizeF(), usual.pointSizeF());
    // Every line fits the paper, and the folder is all there.
    const QStringList lines = Printout()->toPlainText().split('\n');
    for (const QString& line : lines) EXPECT_LE(line.size(), gPrint.gLineWidth) << line.toStdString();
    EXPECT_TRUE(Printout()->toPlainText().remove('\n').contains(QString::fromStdString(folder)));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_FALSE(Printout()->isVisible());
}

// The receipt's "Total:" line is a title: drawn double width it ends where
// the other amounts of the receipt end.
TEST_F(PrintoutWindowTest, TheTotalLineEndsWhereTheOtherAmountsEnd) {
    LogIn();
    Type("1010");  // Potato Chips, both taxes
    QTest::keyClick(entry, Qt::Key_F2);
    QTest::keyClicks(entry, "20");
    Touch("mDept_1");
    QTest::keyClick(entry, Qt::Key_F1);
    ASSERT_TRUE(Printout()->isVisible());
    const int total = LineEnd("Total:");
    const int subtotal = LineEnd("Sub Total:");
    ASSERT_GT(subtotal, 0);
    EXPECT_NEAR(total, subtotal, 2) << Printout()->toPlainText().toStdString();
}

}  // namespace
}  // namespace tarvo::ui
