// The README's screenshots (docs/*.png), taken from the real register window
// on the demo store at 1024 x 768, full screen as on a till, on a fixed date.
// The README's command writes them:
//   TARVO_SCREENSHOTS_DIR=docs QT_QPA_PLATFORM=offscreen
//     build/tests/tarvo_ui_tests --gtest_filter='Screenshots*'
// (one command line). Without TARVO_SCREENSHOTS_DIR the pictures are taken
// all the same and compared with the tracked ones, so that a change to the
// window that leaves a picture stale fails here until the command is run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

#include "demo_window.h"
#include "platform/clock.h"

namespace tarvo::ui {
namespace {

class ScreenshotsTest : public DemoWindowTest {
protected:
    void BeforeStart() override {
        // The same pixels at every run: the date of the window's title and
        // the receipt fixed, and a text cursor that does not blink.
        app->SetRegisterClock(clock);
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override {
        QApplication::setCursorFlashTime(1000);
        DemoWindowTest::TearDown();
    }
    void Save(const char* name) {
        QApplication::processEvents();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (!writeTo.isEmpty()) {
            const QString path = writeTo + "/" + name + ".png";
            EXPECT_TRUE(shot.save(path)) << path.toStdString();
            return;
        }
        const std::string tracked = std::string(TARVO_SOURCE_DIR) + "/docs/" + name + ".png";
        const QImage old = QImage(QString::fromStdString(tracked)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(old.isNull()) << tracked;
        ASSERT_EQ(old.size(), shot.size()) << tracked;
        long differ = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != old.pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0) << tracked << " is stale (" << differ
                             << " pixels differ): run the README's screenshot command";
    }
    void Touch(const char* objectName) {
        QPushButton* key = Key(objectName);
        ASSERT_NE(key, nullptr) << objectName;
        QTest::mouseClick(key, Qt::LeftButton);
    }

    ManualClock clock{LocalTime{2026, 3, 14, 10, 30, 0, 0}};
    const QString writeTo = qEnvironmentVariable("TARVO_SCREENSHOTS_DIR");
};

TEST_F(ScreenshotsTest, TheReadmeScreenshots) {
    window->setFixedSize(1024, 768);
    window->setWindowState(Qt::WindowFullScreen);
    QApplication::processEvents();
    Save("login");
    Type("1111");
    Type("100");
    Type("1010");
    Type("4001");
    Type("1001");
    Save("sale");
    QTest::keyClick(entry, Qt::Key_F2);
    QTest::keyClicks(entry, "50");
    Touch("mDept_1");  // Cash
    Save("payment");
    QTest::keyClick(entry, Qt::Key_F1);
    ASSERT_TRUE(W(Control::Txt_Printer)->isVisible());
    Save("receipt");
}

}  // namespace
}  // namespace tarvo::ui
