// A cashier's day on the demo store, through the register window's keys and
// touch keys only: a cash sale, a cash refund, a sale suspended and recalled;
// then the invoice, line, payment and activity records those left on disk.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <string>

#include "config/constants.h"
#include "data/data_state.h"
#include "data/transaction_files.h"
#include "data/work_file.h"
#include "demo_window.h"
#include "platform/files.h"
#include "test_sale.h"
#include "ui/terminal_form.h"

namespace tarvo::ui {
namespace {

constexpr int kLongWaitMs = 20000;  // the end-of-sale pause on a loaded machine

std::string Pad(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

class DemoStoreE2ETest : public DemoWindowTest {
protected:
    // Total (F1) on a paid sale: its receipt shows on the screen and stays
    // there past the end-of-sale pause until Enter closes it; the next sale
    // then starts empty.
    void TotalAndCloseReceipt(const char* step) {
        SCOPED_TRACE(step);
        QTest::keyClick(entry, Qt::Key_F1);
        ASSERT_TRUE(gSaleSave.gSaleFinished) << "the sale was not saved";
        QPlainTextEdit* printout = Printout();
        ASSERT_NE(printout, nullptr);
        ASSERT_TRUE(printout->isVisible()) << "the receipt is not on the screen";
        EXPECT_TRUE(printout->toPlainText().contains("Thank you for shopping with us"))
            << printout->toPlainText().toStdString();
        // The pause ends while the receipt is up: the sale waits for the cashier.
        ASSERT_TRUE(QTest::qWaitFor([] { return gSaleSave.gEndAfterPrintout; }, kLongWaitMs));
        EXPECT_TRUE(printout->isVisible());
        EXPECT_TRUE(gSaleSave.gSaleFinished);
        QTest::keyClick(entry, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return !gSaleSave.gSaleFinished; }, kLongWaitMs));
        EXPECT_FALSE(printout->isVisible());
        EXPECT_EQ(TestSale().itemCount, 0);
        EXPECT_EQ(TestSale().paymentCount, 0);
    }

    std::string DataFile(const char* ext) const { return dir.Path() + "/Data/1234567" + ext; }
    std::string DataBytes(const char* ext) const {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(DataFile(ext), bytes)) << DataFile(ext);
        return bytes;
    }
};

TEST_F(DemoStoreE2ETest, SaleRefundAndSuspendedSaleThroughTheKeysLeaveTheirRecords) {
    // Log in with the opening amount.
    Type("1111");
    Type("100");
    ASSERT_EQ(gReg.gPromptState, PromptState::None);
    ASSERT_EQ(gReg.gCashierIndex, 1);

    // 1. A sale of two coffees paid 50 in cash on the payment page.
    Type("1001");
    Type("1002");
    ASSERT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(TestSale().subtotal.Text(), "18.48");
    QTest::keyClick(entry, Qt::Key_F2);
    ASSERT_EQ(gReg.gKeyPage, KeyPage::Payment);
    QTest::keyClicks(entry, "50");
    Touch("mDept_1");
    ASSERT_EQ(TestSale().paymentCount, 1);
    EXPECT_EQ(TestSale().total.Text(), "18.48");  // coffee bears no tax
    EXPECT_EQ(TestSale().payments[1].amount.Text(), "50");
    TotalAndCloseReceipt("the sale");
    if (HasFatalFailure()) return;

    // 2. A return of one coffee, refunded in cash.
    Touch("BSys_5");  // the Special page
    Touch("mDept_16");
    ASSERT_TRUE(TestSale().returnMode);
    Type("1001");
    ASSERT_EQ(TestSale().itemCount, 1);
    ASSERT_LT(TestSale().total, Money());
    EXPECT_EQ(TestSale().total.Text(), "-8.99");
    QTest::keyClick(entry, Qt::Key_F2);
    ASSERT_EQ(gReg.gKeyPage, KeyPage::Payment);
    Touch("mDept_1");  // nothing typed: the whole balance back in cash
    ASSERT_EQ(TestSale().paymentCount, 1);
    EXPECT_EQ(TestSale().payments[1].amount.Text(), "-8.99");
    TotalAndCloseReceipt("the refund");
    if (HasFatalFailure()) return;
    EXPECT_FALSE(TestSale().returnMode);

    // 3. A sale put aside and taken up again with its lines.
    Type("1002");
    Type("1001");
    ASSERT_EQ(TestSale().itemCount, 2);
    Touch("BSys_5");
    Touch("mDept_21");
    ASSERT_TRUE(TestSale().suspended);
    ASSERT_EQ(TestSale().itemCount, 0);
    Touch("BSys_5");
    Touch("mDept_21");
    ASSERT_FALSE(TestSale().suspended);
    ASSERT_EQ(TestSale().itemCount, 2);
    EXPECT_EQ(TestSale().lines[1].key, "1002");
    EXPECT_EQ(TestSale().lines[2].key, "1001");
    EXPECT_EQ(TestSale().subtotal.Text(), "18.48");
    auto text = [&](Control c, int i) {
        auto* w = W(c, i);
        EXPECT_NE(w, nullptr);
        return w ? w->property("text").toString().toStdString() : std::string();
    };
    EXPECT_EQ(text(Control::Rt_Description, 1), "Decaf Coffee 1 lb");
    EXPECT_EQ(text(Control::Rt_Description, 2), "Coffee 1 lb");

    // 4. The records on disk: two invoices, their lines and cash tenders.
    const std::string& date = gReg.gBusinessDate;
    ASSERT_EQ(date.size(), 8u);
    WorkFile inv, dtl, pay, act;
    ASSERT_TRUE(inv.Open(DataFile(".INV"), 150));
    ASSERT_TRUE(dtl.Open(DataFile(".DTL"), 90));
    ASSERT_TRUE(pay.Open(DataFile(".PAY"), 235));
    ASSERT_TRUE(act.Open(DataFile(".ACT"), 60));

    ASSERT_EQ(inv.RecordCount(), 3);
    EXPECT_EQ(inv.Read(1), Pad("3", 101));
    const std::string sale = inv.Read(2), refund = inv.Read(3);
    ASSERT_EQ(sale.size(), 143u);
    ASSERT_EQ(refund.size(), 143u);
    EXPECT_EQ(sale.substr(0, 19), "0000002 0 0" + date);
    EXPECT_EQ(refund.substr(0, 19), "0000003 0 1" + date);
    for (const std::string* r : {&sale, &refund}) {
        EXPECT_EQ(r->substr(23, 8), Pad("1", 8));                             // the cashier's number
        EXPECT_EQ(r->substr(31, 24), Pad("", 8) + Pad("1", 8) + Pad("", 8));  // no manager; the default client
    }
    // Subtotal, sale discount, taxes 1-3, total, change, status (settled),
    // reference, line and tender counts.
    const std::string noDiscountNorTax = Pad("0", 9) + Pad("0", 9) + Pad("0", 9) + Pad("0", 9);
    EXPECT_EQ(sale.substr(55),
              Pad("18.48", 9) + noDiscountNorTax + Pad("18.48", 9) + Pad("31.52", 9) + "4" + Pad("", 20) + "2  1");
    EXPECT_EQ(refund.substr(55),
              Pad("-8.99", 9) + noDiscountNorTax + Pad("-8.99", 9) + Pad("0", 9) + "4" + Pad("", 20) + "1  1");

    // Line records: price columns, then no note and no kit.
    const std::string plain = Pad("", 21) + "00";
    ASSERT_EQ(dtl.RecordCount(), 4);
    EXPECT_EQ(dtl.Read(1), Pad("4", 61));
    EXPECT_EQ(dtl.Read(2),
              "0000002001" + Pad("1001", 8) + Pad("1001", 20) + Pad("1", 9) + Pad("8.99", 9) + Pad("8.99", 9) + plain);
    EXPECT_EQ(dtl.Read(3),
              "0000002002" + Pad("1002", 8) + Pad("1002", 20) + Pad("1", 9) + Pad("9.49", 9) + Pad("9.49", 9) + plain);
    EXPECT_EQ(dtl.Read(4),
              "0000003001" + Pad("1001", 8) + Pad("1001", 20) + Pad("-1", 9) + Pad("8.99", 9) + Pad("8.99", 9) + plain);

    // The cash tenders, the sale's net of its change; no reference nor card.
    const std::string noCard = Pad("", 20) + "0" + Pad("", 25 + 10 + 50 + 100);
    ASSERT_EQ(pay.RecordCount(), 3);
    EXPECT_EQ(pay.Read(1), Pad("3", 233));
    EXPECT_EQ(pay.Read(2), "000000201" + Pad("1", 8) + Pad("18.48", 9) + noCard);
    EXPECT_EQ(pay.Read(3), "000000301" + Pad("1", 8) + Pad("-8.99", 9) + noCard);

    // The opening amount in the activity journal.
    ASSERT_GE(act.RecordCount(), 2);
    EXPECT_EQ(act.Read(1), Pad(std::to_string(act.RecordCount()), std::to_string(act.RecordCount()).size() + 40));
    int openings = 0;
    for (std::int64_t k = 2; k <= act.RecordCount(); ++k) {
        const std::string r = act.Read(k);
        ASSERT_EQ(r.size(), 48u) << k;
        if (r[12] != 'O') continue;
        ++openings;
        EXPECT_EQ(r.substr(0, 8), date);
        EXPECT_EQ(r.substr(12), "O0" + Pad("", 8) + Pad("1", 8) + Pad("100", 9) + Pad("", 9));
    }
    EXPECT_EQ(openings, 1);
}

// The department keys of the demo's first page, each touched after a typed
// price, ring a department line at that price: the product file holds the
// record each key's target names. Once the sale is paid, the X report puts
// each department's sale under its own category, beside its products'.
TEST_F(DemoStoreE2ETest, EachDepartmentKeyOfTheFirstPageRingsTheTypedPrice) {
    LogIn();
    ASSERT_EQ(gReg.gKeyPage, KeyPage::Department1);
    const struct {
        const char* key;
        const char* caption;
        const char* department;
        const char* category;  // its line on the X report
    } departments[] = {{"mDept_1", "Grocery", "10", "10010 Grocery"},
                       {"mDept_2", "Produce", "20", "10020 Produce"},
                       {"mDept_3", "Dairy", "30", "10030 Dairy"},
                       {"mDept_4", "Bakery", "40", "10040 Bakery"}};
    int lines = 0;
    for (const auto& d : departments) {
        SCOPED_TRACE(d.caption);
        QPushButton* key = Key(d.key);
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->text().startsWith(d.caption)) << key->text().toStdString();
        QTest::keyClicks(entry, "3.50");
        Touch(d.key);
        ASSERT_EQ(TestSale().itemCount, ++lines) << "no line rung";
        const SaleLine& line = TestSale().lines[static_cast<std::size_t>(lines)];
        EXPECT_EQ(line.description, d.caption);
        EXPECT_EQ(line.department, d.department);
        EXPECT_EQ(line.unitPrice.Text(), "3.5");
        EXPECT_EQ(line.extension.Text(), "3.5");
        EXPECT_EQ(line.note, "Department");
    }
    EXPECT_EQ(TestSale().subtotal.Text(), "14");

    QTest::keyClick(entry, Qt::Key_F2);
    ASSERT_EQ(gReg.gKeyPage, KeyPage::Payment);
    Touch("mDept_1");  // nothing typed: the whole balance in cash
    TotalAndCloseReceipt("the departments' sale");
    if (HasFatalFailure()) return;
    Touch("BSys_4");   // Print
    Touch("mDept_3");  // the X report
    QPlainTextEdit* printout = Printout();
    ASSERT_NE(printout, nullptr);
    ASSERT_TRUE(printout->isVisible()) << "no X report on the screen";
    const QStringList report = printout->toPlainText().split('\n');
    for (const auto& d : departments) {
        SCOPED_TRACE(d.caption);
        const QStringList found = report.filter(QString::fromLatin1(d.category));
        ASSERT_EQ(found.size(), 1) << printout->toPlainText().toStdString();
        EXPECT_TRUE(found[0].trimmed().endsWith(" 3.50")) << found[0].toStdString();
    }
    QTest::keyClick(entry, Qt::Key_Return);
}

// The demo store switches on the web-shop import (key 21) and the shipping
// export (key 24) of the Extras page, which the README walks through.
TEST_F(DemoStoreE2ETest, TheExtrasPageOffersTheWebShopImportAndTheShippingExport) {
    LogIn();
    Touch("BSys_3");  // Extras
    for (const auto& [key, caption] :
         {std::pair{"mDept_21", "Upload\nNew Orders"}, std::pair{"mDept_24", "Download\nOrdersToUPS"}}) {
        SCOPED_TRACE(key);
        QPushButton* b = Key(key);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(b->text().toStdString(), caption);
    }
}

// Change Terminal on the System page: refused while the day's records wait
// to be sent; once they are gone the terminal-number form comes up over the
// register, and its Exit brings the register back unchanged.
TEST_F(DemoStoreE2ETest, ChangeTerminalShowsTheTerminalFormAndExitReturnsToTheRegister) {
    Type("1111");
    Type("100");
    ASSERT_TRUE(QTest::qWaitFor([] { return gReg.gCashierIndex != 0 && gReg.gPromptState == PromptState::None; },
                                5000));
    Touch("BSys_1");
    Touch("mDept_1");  // the opening record is not sent yet
    EXPECT_EQ(app->Terminal(), nullptr);
    EXPECT_TRUE(window->isVisible());
    Touch("mDept_24");  // Delete All (the question answers yes here)
    ASSERT_EQ(Files_UnsentAll(), 0);
    Touch("BSys_1");
    Touch("mDept_1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Terminal() && app->Terminal()->isVisible(); }, 5000));
    EXPECT_FALSE(window->isVisible());
    // No scheduled session starts while the form may change the terminal.
    EXPECT_FALSE(window->RegisterTimers().Running(TimerId::Comm));
    app->Terminal()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_FALSE(app->Terminal()->isVisible());
    EXPECT_TRUE(window->RegisterTimers().Running(TimerId::Comm));
    EXPECT_EQ(window->RegisterTimers().Interval(TimerId::Comm), 60000);
    EXPECT_EQ(gTerminalNumber, "1234567");
}

// Delete Sales and Delete All ask before emptying unsent sales: the cashier's
// usual Enter (or the keypad's) answers No and the files stay as they were;
// only a deliberate touch of Yes empties them.
TEST_F(DemoStoreE2ETest, EnterOnTheDeleteQuestionKeepsTheUnsentSales) {
    LogIn();
    Type("1001");
    QTest::keyClick(entry, Qt::Key_F2);
    Touch("mDept_1");  // the whole balance in cash
    TotalAndCloseReceipt("the sale");
    if (HasFatalFailure()) return;
    const std::string invoices = DataBytes(".INV");
    ASSERT_FALSE(invoices.empty());
    const int unsent = Files_UnsentAll();
    ASSERT_GE(unsent, 2);  // the opening amount and the sale

    const InteractiveBoxes interactive;
    struct Case {
        const char* key;
        Qt::Key enter;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"mDept_23", Qt::Key_Return, Qt::NoModifier},
        {"mDept_23", Qt::Key_Enter, Qt::KeypadModifier},
        {"mDept_24", Qt::Key_Return, Qt::NoModifier},
        {"mDept_24", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.enter == Qt::Key_Enter ? " keypad Enter" : " Enter"));
        QString focused;
        BoxCloser closer(
            [&](RegisterBox* box) {
                focused = box->focusWidget() ? box->focusWidget()->property("text").toString() : "";
            },
            [&](RegisterBox* box) {
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, c.enter, c.modifiers);
            });
        Touch("BSys_1");
        Touch(c.key);
        ASSERT_EQ(closer.texts.size(), 1);
        EXPECT_TRUE(closer.texts[0].startsWith("Transactions Not Yet Sent: ")) << closer.texts[0].toStdString();
        EXPECT_TRUE(closer.modal);
        EXPECT_EQ(focused.toStdString(), "No");
        EXPECT_EQ(DataBytes(".INV"), invoices) << "the unsent sales were emptied";
        EXPECT_EQ(Files_UnsentAll(), unsent);
    }

    // Yes touched on purpose empties the day's files.
    BoxCloser yes(nullptr, [](RegisterBox* box) { QTest::mouseClick(box->OkButton(), Qt::LeftButton); });
    Touch("BSys_1");
    Touch("mDept_23");
    ASSERT_EQ(yes.texts.size(), 1);
    EXPECT_NE(DataBytes(".INV"), invoices);
    EXPECT_EQ(Files_UnsentDaily(), 0);
}

}  // namespace
}  // namespace tarvo::ui
