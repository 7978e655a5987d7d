// The dial-up set-up windows offscreen: both windows in both languages show
// the form's captions and every text fits its control; choosing, Connect,
// New, typing and OK reach the form, which dials through the configured
// command and keeps the new entry in Dial.Set; the close boxes go back or
// end, as Exit does.
#include "ui/dial_setup_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/log.h"
#include "test_dir.h"
#include "test_net.h"
#include "ui/qt_text.h"
#include "ui/startup_window.h"
#include "ui/text_fit.h"

namespace tarvo::ui {
namespace {

class DialSetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillTextTables(tables);
        std::filesystem::create_directories(dir / "Files");
        dir.Write("dial.sh", "printf '%s\\n' \"$1\" >> " + Quoted(dir / "dialled") + "\n");
        MessageBoxesShown().clear();
    }
    void TearDown() override {
        runner.RunUntilIdle(5000);
        form.reset();
        windows.reset();
    }
    void Open(int language, bool withCommand = true, const std::string& command = "",
              const std::string& internetUrl = "") {
        form.reset();
        windows = std::make_unique<DialSetupWindows>([this] { ++ended; });
        DialSetupSetup s;
        s.programFolder = dir.Path();
        if (withCommand)
            s.commands = {command.empty() ? "/bin/sh " + Quoted(dir / "dial.sh") + " {entry}" : command, "", 5000};
        s.internet.url = internetUrl.empty() ? internet.Url() : internetUrl;
        s.internet.connectTimeoutMs = 1000;
        s.runner = &runner;
        s.tables = &tables;
        s.language = language;
        form = std::make_unique<DialSetupForm>(*windows, s);
        windows->SetForm(form.get());
        form->Load();
        QApplication::processEvents();
    }
    // The texts of the window shown that do not fit their controls.
    std::vector<std::string> Overflowing() {
        std::vector<std::string> out;
        int checked = 0;
        for (QWidget* w : windows->TextControls()) {
            if (!w->isVisible()) continue;
            const std::optional<TextRoom> room = TextRoomOf(w);
            const QString text = TextOf(w);
            if (!room || text.isEmpty()) continue;
            ++checked;
            if (!TextFits(w->font(), text, *room)) out.push_back(text.toStdString());
        }
        QComboBox* list = windows->CboDevices();
        if (list->isVisible()) {
            ++checked;
            QStyleOptionComboBox opt;
            opt.initFrom(list);
            const QRect field =
                list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list);
            const QString text = list->currentIndex() < 0 ? list->placeholderText() : list->currentText();
            if (QFontMetrics(list->font()).horizontalAdvance(text) > field.width()) out.push_back(text.toStdString());
        }
        EXPECT_GE(checked, 4);
        return out;
    }

    TestDir dir;
    TextTables tables;
    ManualRunner runner;
    LocalHttpServer internet{200};
    std::unique_ptr<DialSetupWindows> windows;
    std::unique_ptr<DialSetupForm> form;
    int ended = 0;
};

TEST_F(DialSetupWindowTest, BothWindowsFitInBothLanguages) {
    for (int language : {1, 2}) {
        for (bool withEntry : {false, true}) {
            for (bool withCommand : {true, false}) {
                SCOPED_TRACE("language " + std::to_string(language) + (withEntry ? " with" : " without") + " an entry" +
                             (withCommand ? "" : ", no dial command"));
                std::filesystem::remove(dir / "Files/Dial.Set");
                if (withEntry) dir.Write("Files/Dial.Set", "Ligne de la boutique principale\r\nu\r\np\r\n");
                Open(language, withCommand);
                const DialSetupCaptions& c = DialSetup_Captions(language);
                ASSERT_TRUE(windows->FrmDialUp()->isVisible());
                EXPECT_FALSE(windows->FrmNewDialUp()->isVisible());
                EXPECT_EQ(windows->FrmDialUp()->windowTitle(), FromCore(c.title));
                EXPECT_EQ(windows->BtnConnect()->text(), FromCore(c.connect));
                EXPECT_EQ(windows->BtnConnect()->isEnabled(), withEntry && withCommand);
                EXPECT_EQ(windows->CboDevices()->placeholderText(),
                          FromCore(withEntry ? c.selectConnection : c.createConnection));
                EXPECT_EQ(windows->LblMessage()->text(), FromCore(withCommand ? c.prompt : c.noDialCommand));
                EXPECT_EQ(Overflowing(), std::vector<std::string>{});
                if (withEntry) {
                    windows->CboDevices()->setCurrentIndex(0);  // the longest name chosen
                    QApplication::processEvents();
                    EXPECT_EQ(Overflowing(), std::vector<std::string>{});
                }
                QTest::mouseClick(windows->BtnNew(), Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_FALSE(windows->FrmDialUp()->isVisible());
                ASSERT_TRUE(windows->FrmNewDialUp()->isVisible());
                EXPECT_EQ(windows->FrmNewDialUp()->windowTitle(), FromCore(c.newTitle));
                EXPECT_EQ(Overflowing(), std::vector<std::string>{});
                windows->FrmNewDialUp()->close();  // its close box: back, nothing kept
                QApplication::processEvents();
                EXPECT_TRUE(windows->FrmDialUp()->isVisible());
            }
        }
    }
    EXPECT_EQ(ended, 0);
    // A missing dial command was said in a box each time, and nothing ended.
    EXPECT_EQ(MessageBoxesShown().count(FromCore(DialSetup_Captions(1).noDialCommandGoesOn)), 2);
    EXPECT_EQ(MessageBoxesShown().count(FromCore(DialSetup_Captions(2).noDialCommandGoesOn)), 2);
}

TEST_F(DialSetupWindowTest, AnEntryMadeChosenAndDialledThroughTheWindows) {
    Open(1);
    EXPECT_FALSE(windows->BtnConnect()->isEnabled());
    QTest::mouseClick(windows->BtnNew(), Qt::LeftButton);
    QTest::keyClicks(windows->DialUpName(), "Shop Line");
    QTest::keyClicks(windows->Username(), "shop12");
    QTest::keyClicks(windows->Password(), "s3cr3t pw");
    EXPECT_EQ(windows->Password()->displayText().toStdString().find("s3cr3t"), std::string::npos);
    QTest::mouseClick(windows->BtnOk(), Qt::LeftButton);
    EXPECT_EQ(dir.Read("Files/Dial.Set"), "Shop Line\r\nshop12\r\ns3cr3t pw\r\n");
    EXPECT_TRUE(MessageBoxesShown().contains("Shop Line"));
    EXPECT_TRUE(windows->FrmDialUp()->isVisible());
    EXPECT_FALSE(windows->FrmNewDialUp()->isVisible());
    ASSERT_EQ(windows->CboDevices()->count(), 1);
    EXPECT_EQ(windows->CboDevices()->itemText(0).toStdString(), "Shop Line");

    windows->CboDevices()->setCurrentIndex(0);
    QTest::mouseClick(windows->BtnConnect(), Qt::LeftButton);
    EXPECT_EQ(windows->LblMessage()->text().toStdString(), "Establishing a Connection to the Internet");
    EXPECT_FALSE(windows->BtnConnect()->isEnabled());
    EXPECT_FALSE(windows->BtnExit()->isEnabled());
    windows->FrmDialUp()->close();  // refused while the dial runs
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(runner.RunUntilIdle(10000));
    EXPECT_EQ(windows->LblMessage()->text().toStdString(), "Connection Test Successful");
    EXPECT_EQ(dir.Read("dialled"), "Shop Line\n");
    EXPECT_TRUE(windows->BtnExit()->isEnabled());

    // A new entry starts empty: nothing of the last one's password is kept.
    QTest::mouseClick(windows->BtnNew(), Qt::LeftButton);
    EXPECT_TRUE(windows->Password()->text().isEmpty());
    EXPECT_TRUE(windows->DialUpName()->text().isEmpty());
    windows->FrmNewDialUp()->close();

    windows->FrmDialUp()->close();  // the close box is Exit
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(windows->FrmDialUp()->isVisible());
}

// The new entry's window is left by Cancel or by Escape as by its close box:
// back to the first window, Dial.Set as it was (on a bare X server there is
// no close box, and these are the only ways back but OK).
TEST_F(DialSetupWindowTest, CancelAndEscapeLeaveTheNewEntryKeepingDialSet) {
    const std::string kept = "Main Line\r\nshop12\r\nold pw\r\n";
    dir.Write("Files/Dial.Set", kept);
    Open(1);
    EXPECT_EQ(windows->BtnCancel()->text().toStdString(), "Cancel");
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Cancel", [&] { QTest::mouseClick(windows->BtnCancel(), Qt::LeftButton); }},
        {"Escape in the name", [&] { QTest::keyClick(windows->DialUpName(), Qt::Key_Escape); }},
        {"Escape in the password", [&] { QTest::keyClick(windows->Password(), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QTest::mouseClick(windows->BtnNew(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(windows->FrmNewDialUp()->isVisible());
        QTest::keyClicks(windows->DialUpName(), "Other Line");
        QTest::keyClicks(windows->Username(), "other");
        QTest::keyClicks(windows->Password(), "new pw");
        way.leave();
        QApplication::processEvents();
        EXPECT_FALSE(windows->FrmNewDialUp()->isVisible());
        EXPECT_TRUE(windows->FrmDialUp()->isVisible());
        EXPECT_EQ(dir.Read("Files/Dial.Set"), kept);
        ASSERT_EQ(windows->CboDevices()->count(), 1);
        EXPECT_EQ(windows->CboDevices()->itemText(0).toStdString(), "Main Line");
        EXPECT_TRUE(windows->Password()->text().isEmpty()) << "the password typed is not kept";
    }
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(MessageBoxesShown().isEmpty());
}

// A Connect that brings no Internet says why on the window's line, as the
// first start's box does: a folder without a terminal number has no log.
TEST_F(DialSetupWindowTest, AFailedConnectSaysWhyOnTheWindowsLine) {
    ClosedPort closed;
    ASSERT_TRUE(closed.Bound());
    dir.Write("busy.sh", "echo 'modem busy: no carrier' >&2\nexit 3\n");
    // As a dialler writes under a French locale (UTF-8), coloured for a
    // terminal.
    dir.Write("french.sh", "printf '\\033[31m\\303\\211chec: ligne occup\\303\\251e\\033[0m\\n' >&2\nexit 3\n");
    // A progress bar: megabytes without a blank.
    dir.Write("bar.sh", "head -c 3000000 /dev/zero | tr '\\0' '#' >&2\nexit 3\n");
    const std::string lastRun =
        "The dial command (DialCommand in Tarvo.ini) ran four times and the Internet check still had no answer; its "
        "last failing run ended with exit status 3: ";
    const struct {
        const char* name;
        std::string command, internetUrl, why;
    } cases[] = {
        {"a dial command that cannot be started", "/nonexistent/dial {entry}", closed.Url(),
         "The dial command cannot be started: /nonexistent/dial."},
        {"the Internet check without an answer", "", closed.Url(),
         "The dial command (DialCommand in Tarvo.ini) ran four times and the Internet check still had no answer."},
        {"a dial command that fails", "/bin/sh " + Quoted(dir / "busy.sh") + " {entry}", closed.Url(),
         "The dial command (DialCommand in Tarvo.ini) ran four times and the Internet check still had no answer; its "
         "last failing run ended with exit status 3: \"modem busy: no carrier\"."},
        {"a French message", "/bin/sh " + Quoted(dir / "french.sh") + " {entry}", closed.Url(),
         lastRun + "\"\xC3\x89"
                   "chec: ligne occup\xC3\xA9"
                   "e\"."},
        {"a dial command in a folder named with accents", "/nonexistent/caisse-\xC3\xA9t\xC3\xA9/dial {entry}",
         closed.Url(), "The dial command cannot be started: /nonexistent/caisse-\xC3\xA9t\xC3\xA9/dial."},
        {"one endless word", "/bin/sh " + Quoted(dir / "bar.sh") + " {entry}", closed.Url(),
         lastRun + "\"" + std::string(197, '#') + "...\"."},
    };
    dir.Write("Files/Dial.Set", "Main Line\r\nshop12\r\npw\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(1, true, c.command, c.internetUrl);
        windows->CboDevices()->setCurrentIndex(0);
        QTest::mouseClick(windows->BtnConnect(), Qt::LeftButton);
        ASSERT_TRUE(runner.RunUntilIdle(30000));
        QApplication::processEvents();
        // What shows (the zero-width spaces where an endless word may break
        // show nothing).
        EXPECT_EQ(windows->LblMessage()->text().remove(QChar(0x200B)).toStdString(),
                  "Unable to Dial Out to Internet\n" + c.why);
        // The window grew for it: the line ends above the list below it,
        // inside the window, and the window stays on the screen.
        QLabel* line = windows->LblMessage();
        QWidget* window = windows->FrmDialUp();
        EXPECT_LE(line->mapTo(window, QPoint(0, line->height())).y(),
                  windows->CboDevices()->mapTo(window, QPoint(0, 0)).y());
        EXPECT_TRUE(window->rect().contains(QRect(line->mapTo(window, QPoint(0, 0)), line->size())));
        EXPECT_TRUE(window->screen()->geometry().contains(window->geometry()))
            << window->width() << "x" << window->height();
        EXPECT_EQ(Overflowing(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tarvo::ui
