// A card sale on the demo store through the register window, with the fake
// card program answering in the demo's exchange folder: the swipe typed into
// the entry box, the amount confirmed, the answer taken on the window's own
// Credit timer, the receipt with its masked card slip on the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "card/fake_card_program.h"
#include "config/settings.h"
#include "demo_window.h"
#include "test_sale.h"
#include "ui/key_colours.h"

namespace tarvo::ui {
namespace {

constexpr const char* kSwipe = "%B4111111111111111^DEMO/CARD^2812101?";

class DemoCardTest : public DemoWindowTest {
protected:
    std::string Exchange() const { return dir.Path() + "/ICVerify"; }
    std::string MessageLine() { return W(Control::txtCIA)->property("text").toString().toStdString(); }
    // The card reader types into whatever holds the keys, as a keyboard does.
    void ReaderTypes(const char* text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window->focusWidget();
        ASSERT_NE(target, nullptr) << "nothing holds the keys";
        QTest::keyClicks(target, text);
        QTest::keyClick(target, Qt::Key_Return);
    }
    // The register is back: the entry box empty, enabled and holding the keys.
    void ExpectEntryReady() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == entry; }, 2000))
            << "the keys are in "
            << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none");
        EXPECT_TRUE(entry->isEnabled());
        EXPECT_EQ(entry->text().toStdString(), "");
    }
};

TEST_F(DemoCardTest, SwipedCardIsApprovedAndItsSlipPrintedMasked) {
    FakeCardProgram fake(dir.Path() + "/ICVerify", "demo", "");
    ASSERT_TRUE(fake.Ready());
    LogIn();
    Type("1001");
    ASSERT_EQ(TestSale().itemCount, 1);
    QTest::keyClicks(entry, "%B4111111111111111^DEMO/CARD^2812101?");
    EXPECT_EQ(entry->text().toStdString(), "%B4111111111111111^DEMO/CARD^2812101?");
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(gReg.gPromptLine, 1) << window->Control(kMessageLine)->property("text").toString().toStdString();
    QTest::keyClick(entry, Qt::Key_Return);  // the amount proposed is confirmed
    EXPECT_TRUE(gReg.gCardBusy);
    ASSERT_TRUE(QTest::qWaitFor([] { return gSaleSave.gSaleFinished; }, 10000)) << "no approval";
    EXPECT_TRUE(TestSale().cardInSale);
    QPlainTextEdit* printout = Printout();
    ASSERT_NE(printout, nullptr);
    const std::string text = printout->toPlainText().toStdString();
    EXPECT_NE(text.find("XXXXXXXXXXXX1111"), std::string::npos) << text;
    EXPECT_EQ(text.find("4111111111111111"), std::string::npos) << text;
}

// Every ending of the card dialogue gives the keys back to an empty entry
// box, so the next swipe reaches the register whatever it is typed into.
TEST_F(DemoCardTest, EveryEndingGivesTheKeysBackToAnEmptyEntryBox) {
    struct Case {
        const char* name;
        const char* mode;  // the fake card program's, "" for none
        std::function<void()> end;
    };
    int lock = -1;
    const Case cases[] = {
        {"cancel on the amount", "", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
        {"busy", "",
         [&] {
             std::filesystem::create_directories(Exchange() + "/Request");
             lock = ::open((Exchange() + "/Request/icver001.LCK").c_str(), O_RDWR | O_CREAT, 0600);
             ASSERT_EQ(::flock(lock, LOCK_EX), 0);
             QTest::keyClick(window, Qt::Key_Return);
             EXPECT_EQ(MessageLine(), "Card Program Busy, Please Try Again");
             ::close(lock);
         }},
        {"unreadable answer", "empty",
         [&] {
             QTest::keyClick(window, Qt::Key_Return);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !gReg.gCardBusy; }, 10000));
             EXPECT_EQ(MessageLine(), "Error: Response File Is Empty");
         }},
        {"time-out", "silent",
         [&] {
             gSettings.gCardTimeout = "2";
             QTest::keyClick(window, Qt::Key_Return);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !gReg.gCardBusy; }, 10000));
             EXPECT_EQ(MessageLine(), "Error: Credit Operation Timed Out");
         }},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeCardProgram> fake;
        if (*c.mode) {
            fake = std::make_unique<FakeCardProgram>(Exchange(), c.mode, "");
            ASSERT_TRUE(fake->Ready());
        }
        Type("1001");
        ReaderTypes(kSwipe);
        ASSERT_EQ(gReg.gPromptLine, 1) << MessageLine();
        ASSERT_TRUE(gReg.gPromptLineActive);
        c.end();
        ExpectEntryReady();
        // The next swipe is a card again, never a product "Not Found".
        ReaderTypes(kSwipe);
        EXPECT_EQ(MessageLine(), "Confirm Amount of Charge");
        QTest::keyClick(window, Qt::Key_Escape);
        ExpectEntryReady();
    }
}

// A late answer is shown with the next card and acknowledged with Enter:
// the amount proposed for that card does not stay in the box.
TEST_F(DemoCardTest, LateAnswerAcknowledgedGivesTheKeysBackToAnEmptyEntryBox) {
    FakeCardProgram fake(Exchange(), "late", "");
    ASSERT_TRUE(fake.Ready());
    gSettings.gCardTimeout = "2";
    LogIn();
    Type("1001");
    ReaderTypes(kSwipe);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gReg.gCardBusy; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(Exchange() + "/Request/icver001.ANS"); }, 5000));
    ReaderTypes(kSwipe);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(gReg.gPromptLine, 6) << MessageLine();
    EXPECT_EQ(MessageLine().rfind("Late Card Answer: ", 0), 0u) << MessageLine();
    QTest::keyClick(window, Qt::Key_Return);
    ExpectEntryReady();
    ReaderTypes(kSwipe);
    EXPECT_EQ(MessageLine(), "Confirm Amount of Charge");
}

// A swipe is never drawn in clear: from its first "%" the box draws stars.
TEST_F(DemoCardTest, SwipeIsDrawnMaskedInTheEntryBox) {
    LogIn();
    Type("1001");
    QTest::keyClicks(entry, "%B4111");
    EXPECT_EQ(entry->text().toStdString(), "%B4111");
    EXPECT_EQ(entry->displayText().toStdString().find("4111"), std::string::npos) << entry->displayText().toStdString();
    QTest::keyClicks(entry, "111111111111^DEMO/CARD^2812101?");
    EXPECT_EQ(entry->displayText().toStdString().find("4111"), std::string::npos);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(gReg.gPromptLine, 1);
    EXPECT_EQ(entry->displayText().toStdString(), entry->text().toStdString()) << "the amount is drawn as it is";
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClicks(entry, "1001");
    EXPECT_EQ(entry->displayText().toStdString(), "1001");
}

// The message line stays readable while the register disables it for the
// card's wait: each colour it draws its text in, against its background.
TEST_F(DemoCardTest, MessageLineIsReadableDuringTheCardWait) {
    LogIn();
    Type("1001");
    ReaderTypes(kSwipe);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(gReg.gCardBusy);
    QWidget* line = W(Control::txtCIA);
    EXPECT_FALSE(line->isEnabled());
    EXPECT_EQ(MessageLine(), "Credit Card Processing In Progress 0 / 120");
    for (QWidget* shown : {line, W(Control::Txt_Mode)}) {
        const QPalette pal = shown->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const double contrast = ContrastRatio(pal.color(group, QPalette::Text), pal.color(group, QPalette::Base));
            EXPECT_GE(contrast, 4.5) << shown->objectName().toStdString() << " group " << group << " "
                                     << pal.color(group, QPalette::Text).name().toStdString() << " on "
                                     << pal.color(group, QPalette::Base).name().toStdString();
        }
    }
}

// The amount being charged stays readable while the register disables the
// totals for the card's wait: in the window's own pixels, each figure and
// title of the totals drawn in a colour that reads on its background.
TEST_F(DemoCardTest, TheTotalsAreReadableInTheWindowDuringTheCardWait) {
    LogIn();
    Type("1001");
    Type("1002");
    ReaderTypes(kSwipe);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(gReg.gCardBusy);
    const QImage shot = window->grab().toImage();
    int measured = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->property("controlName").toString();
        if (name != "Tr_Amount" && name != "Tr_Title" && name != "Lbl_BalanceDue") continue;
        if (!w->isVisibleTo(window) || w->property("text").toString().trimmed().isEmpty()) continue;
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        // The background is the cell's commonest colour; its text, the
        // colour furthest from it.
        std::map<QRgb, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y)];
        const QColor back(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first);
        double best = 1;
        for (const auto& [rgb, n] : counts) best = std::max(best, ContrastRatio(QColor(rgb), back));
        EXPECT_GE(best, 4.5) << w->objectName().toStdString() << " \"" << w->property("text").toString().toStdString()
                             << "\" on " << back.name().toStdString();
        ++measured;
    }
    EXPECT_GE(measured, 3) << "the totals are not on the screen";
}

}  // namespace
}  // namespace tarvo::ui
