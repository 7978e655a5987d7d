#include "ui/startup_window.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>

#include "demo_window.h"
#include "ui/qt_text.h"
#include "ui/register_box.h"
#include "ui/terminal_form.h"
#include "ui/text_fit.h"

namespace tarvo::ui {

// The start-up's worker waits for the window's thread to show a line; the
// window's thread takes nothing meanwhile (its loop has ended, or it is
// busy). The program's stop, requested from another thread as the end
// signal's thread requests it, ends the wait, and nothing is shown after.
TEST(GuiStartupView, TheProgramsStopEndsACallWaitingForTheWindowsThread) {
    StartupWindow window;
    std::stop_source program;
    GuiStartupView view(&window, program.get_token());
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        view.ProgressLine(0, "Checking the Internet");
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned);
    std::thread([&program] { program.request_stop(); }).join();
    for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(returned) << "the stop did not end the wait";
    // What was carried to the window runs nothing once it does get there.
    QCoreApplication::processEvents();
    worker.join();
    EXPECT_EQ(window.Line(0), "");
    view.ProgressLine(1, "Downloading");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Line(1), "");
}

TEST(StartupWindow, ShowsProgressLinesInUnicode) {
    StartupWindow w;
    w.show();
    w.SetLine(1, "Retrieving Terminal Number");
    w.SetLine(2, "Entr\xE9"
                 "e Invalide \x80");  // windows-1252 bytes from the core
    EXPECT_EQ(w.Line(1), QString("Retrieving Terminal Number"));
    EXPECT_EQ(w.Line(2), QString::fromUtf8("Entrée Invalide €"));
    EXPECT_EQ(w.objectName(), QString("frmStartup"));
}

// The first start's windows as the cashier sees them with no window manager:
// in the middle of the screen, under a title strip they draw themselves, at
// the register's text size, with keys big enough to touch, every text whole.
void ExpectDrawnAsTheRegistersBoxes(QWidget* window, const QString& title) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect screen = window->screen()->geometry();
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2)
        << "at " << window->x() << "," << window->y() << " size " << window->width() << "x" << window->height();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the title is the window's own";
    auto* strip = window->findChild<QLabel*>("formTitle");
    ASSERT_NE(strip, nullptr) << "no title strip";
    EXPECT_EQ(strip->text(), title);
    const QImage shot = window->grab().toImage();
    const QPoint corner = strip->mapTo(window, QPoint(3, 3));
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(0, 51, 153)) << "the strip is not drawn";
    EXPECT_LT(strip->mapTo(window, QPoint(0, 0)).y(), 6) << "the strip is not at the top";

    const int registerText = QFontInfo(RegisterTextFont()).pixelSize();
    EXPECT_GE(registerText, 16);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->objectName() == "imgLogo") continue;
        const std::optional<TextRoom> room = TextRoomOf(w);
        if (!room) continue;
        const std::string name = w->objectName().toStdString() + " \"" + TextOf(w).toStdString() + "\"";
        EXPECT_EQ(QFontInfo(w->font()).pixelSize(), registerText) << name;
        EXPECT_TRUE(TextFits(w->font(), TextOf(w), *room)) << name << " is clipped";
        if (auto* key = qobject_cast<QPushButton*>(w)) {
            EXPECT_GE(key->height(), 2 * QFontMetrics(key->font()).height()) << name << " is too small to touch";
        }
    }
}

TEST(StartupWindow, IsTitledCentredAndAtTheRegistersTextSize) {
    StartupWindow w;
    // The lines of a start whose settings file is not there yet.
    w.SetLine(1, "Terminal Number: 1234567");
    w.show();
    w.SetLine(2, "Setup File Not Available");
    w.SetLine(3, "Initiating Communication");
    ExpectDrawnAsTheRegistersBoxes(&w, "Tarvo");
}

// The first start of a register without a terminal number: the program's
// own form, as the start brings it up.
TEST(TerminalForm, IsTitledCentredAndAtTheRegistersTextSize) {
    FreshRegisterState();
    TestDir dir;
    ClosedPort offline;
    ASSERT_TRUE(offline.Bound());
    auto app = std::make_unique<AppController>(dir.Path(), nullptr);
    app->Context().internet.url = offline.Url();
    app->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Terminal() && app->Terminal()->isVisible(); }, 20000));
    ExpectDrawnAsTheRegistersBoxes(app->Terminal(), "Tarvo Terminal Registration 18.03.14");
    EXPECT_EQ(app->Terminal()->focusWidget(), app->Terminal()->numTerminalNumber());
    app.reset();
    ProgramLog().Close();
}

// A box's path is never cut after its leading "/" (a line ending in "to /",
// the path on the next) nor at a "-" of its names: at every width the box
// may take, a path breaks after a later "/" where it fits, or goes whole to
// the next line.
TEST(RegisterBox, APathIsNeverBrokenAfterItsLeadingSlash) {
    const QString text =
        "No back office is configured for this register. Add its FTP server to "
        "/tmp/tarvo-long-temporary-folder.a1B2c3/register/Tarvo.ini (FtpHost=, FtpUser=, FtpPassword=, and "
        "InternetCheckUrl=), or copy this terminal's files from the back office into "
        "/tmp/tarvo-long-temporary-folder.a1B2c3/register/Files: 1234567.SET (the settings); then start the "
        "register again.\nThe log (\"/tmp/x/Files/1234567.LOG\") says more.";
    RegisterBox box(nullptr, "Tarvo", text, RegisterBox::Kind::Message);
    EXPECT_EQ(box.Text(), text);
    QString shown = box.TextLabel()->text();
    EXPECT_EQ(QString(shown).remove(QChar(0x2060)), text) << "only what shows nothing is added";
    shown.replace('\n', QChar::LineSeparator);
    int cut = 0;
    for (int width = 120; width <= 1200; ++width) {
        QTextLayout layout(shown, box.TextLabel()->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString said = shown.mid(line.textStart(), line.textLength()).trimmed();
            // A lone "/", or a name of the path cut at a "-" (every "-" of
            // the text is in a path).
            const bool lone = said.endsWith('-') ||
                              (said.endsWith('/') && (said.size() == 1 || said[said.size() - 2].isSpace() ||
                                                      said[said.size() - 2] == '(' || said[said.size() - 2] == '"'));
            if (lone && ++cut <= 3) ADD_FAILURE() << "at width " << width << ": \"" << said.toStdString() << "\"";
        }
        layout.endLayout();
    }
    EXPECT_EQ(cut, 0) << "lines ending in a path's leading \"/\" or a \"-\" of it";
}

TEST(QtText, RoundTripsEveryWindows1252Byte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToCore(FromCore(all)), all);
}

}  // namespace tarvo::ui
