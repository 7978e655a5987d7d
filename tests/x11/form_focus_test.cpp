// The program on a bare X server with no window manager, as on a till: a
// form that opens takes the keyboard, so what the operator types on the X
// server's keyboard reaches it, and the register has it back when the form
// or a message box goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "box_closed_with_enter.h"
#include "box_text_shown.h"
#include "config/text_tables.h"
#include "data/data_state.h"
#include "data/log.h"
#include "demo_copy.h"
#include "kernel/register_state.h"
#include "program_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "transfer/session_window.h"
#include "ui/app_controller.h"
#include "ui/dial_setup_window.h"
#include "ui/register_box.h"
#include "ui/register_layout.h"
#include "ui/session_window.h"
#include "ui/startup_window.h"
#include "x_keyboard.h"
#include "x_screen.h"

namespace tarvo::ui {
namespace {

constexpr int kWaitMs = 120000;  // a limit for a loaded machine, not a measure

// The share of the strip 3 px below the top of `w` on the screen that shows
// the title strip's blue (0 while the window is not on the screen).
double TitleStripBlue(XScreen& screen, const QWidget* w) {
    const QRect where = screen.Where(w->winId());
    if (where.isEmpty()) return 0.0;
    const QImage band = screen.Shows(QRect(where.x(), where.y() + 3, where.width(), 3) & screen.Size());
    long blue = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            if (band.pixel(x, y) == qRgb(0, 51, 153)) ++blue;
    return static_cast<double>(blue) / (static_cast<double>(band.width()) * band.height());
}

class BareXServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        RegisterState_Reset();
        MessageBoxesShown().clear();
        ASSERT_TRUE(offline.Bound());
        ASSERT_TRUE(keyboard.Ready()) << "no XTEST on the X server";
        // The pointer away from every window: without a window manager the
        // X server may send the keys to the window under it instead.
        keyboard.MovePointerTo(1023, 767);
    }
    void TearDown() override {
        app.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }
    void Start() {
        app = std::make_unique<AppController>(dir.Path(), nullptr);
        app->Context().internet.url = offline.Url();
        app->Context().internet.connectTimeoutMs = 300;
        app->Context().internet.totalTimeoutMs = 1000;
        app->Start();
    }
    // The X server gives the keyboard to `w`.
    bool HasTheKeyboard(QWidget* w) {
        return QTest::qWaitFor([&] { return w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle(); },
                               kWaitMs);
    }

    TestDir dir;
    ClosedPort offline;
    XKeyboard keyboard;
    XScreen screen;
    std::unique_ptr<AppController> app;
};

// The first start of a register without a terminal number: the number typed
// on the keyboard goes into the terminal-number form.
TEST_F(BareXServerTest, TheTerminalNumberFormTakesTheKeyboard) {
    dir.Write("Tarvo.ini", "[Tarvo]\nInternetCheckUrl=" + offline.Url() + "\n");
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Terminal() && app->Terminal()->isVisible(); }, kWaitMs));
    TerminalForm* form = app->Terminal();
    ASSERT_TRUE(HasTheKeyboard(form));
    keyboard.Type("1234567");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->numTerminalNumber()->text() == "1234567"; }, kWaitMs))
        << "typed: \"" << form->numTerminalNumber()->text().toStdString() << "\"";
}

// The register takes the keyboard when it opens, and has it back once a
// message box over it is closed: the codes typed reach its entry box.
TEST_F(BareXServerTest, TheRegisterHasTheKeyboardBeforeAndAfterAMessageBox) {
    ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kWaitMs));
    RegisterWindow* reg = app->Register();
    auto* entry = reg->findChild<QLineEdit*>(ControlObjectName(kEntryBox));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(HasTheKeyboard(reg));
    keyboard.Type("11");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text() == "11"; }, kWaitMs)) << entry->text().toStdString();

    // A box the operator closes with Enter on the keyboard.
    EXPECT_TRUE(BoxClosedWithEnter(
        reg, keyboard, [&](QWidget* box) { return HasTheKeyboard(box); }, kWaitMs));
    ASSERT_TRUE(HasTheKeyboard(reg));
    keyboard.Type("11");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text() == "1111"; }, kWaitMs)) << entry->text().toStdString();
}

// The "Communication Status" window stays over the register for the whole
// session, also once the register has taken the keyboard back from a
// message box: no window manager keeps a window on top here.
TEST_F(BareXServerTest, TheCommunicationStatusStaysOverTheRegister) {
    ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kWaitMs));
    RegisterWindow* reg = app->Register();
    ASSERT_TRUE(HasTheKeyboard(reg));
    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);
    SessionWindow model(status);
    model.Open(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(status, kWaitMs));
    const auto statusOnTop = [&] { return screen.StackedAbove(status->winId(), reg->winId()); };
    EXPECT_TRUE(QTest::qWaitFor(statusOnTop, kWaitMs));
    // Its title shows in a strip of its own, as on the boxes: the screen
    // shows the strip's blue across the window's top, with no window
    // manager to draw a title bar.
    const auto titleBlue = [&] { return TitleStripBlue(screen, status); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleBlue() > 0.9; }, kWaitMs)) << titleBlue();
    EXPECT_TRUE(HasTheKeyboard(reg)) << "the status window leaves the keyboard to the register";

    // A box over both, closed with Enter: the register has the keyboard back
    // and the status window is still over it.
    EXPECT_TRUE(BoxClosedWithEnter(
        reg, keyboard, [&](QWidget* box) { return HasTheKeyboard(box); }, kWaitMs));
    ASSERT_TRUE(HasTheKeyboard(reg));
    QTest::qWait(200);
    EXPECT_TRUE(statusOnTop());
    model.Close();
}

// The first "Communication Status" window of a run stands as every later
// one: sized to its rows, centred over the register, whole on the screen
// (its last row and its border not cut off by the screen's edge).
TEST_F(BareXServerTest, TheFirstStatusWindowStandsWholeAndCentredOverTheRegister) {
    ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kWaitMs));
    RegisterWindow* reg = app->Register();
    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);
    status->SetClosingPauseMs(0);
    SessionWindow model(status);
    for (const char* which : {"the first session's window", "the second session's window"}) {
        SCOPED_TRACE(which);
        model.Open(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(status, kWaitMs));
        QRect where;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(where = screen.Where(status->winId())).isEmpty(); }, kWaitMs));
        const QRect under = screen.Where(reg->winId());
        EXPECT_TRUE(screen.Size().contains(where))
            << "at " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
        EXPECT_LE(std::abs(where.center().x() - under.center().x()), 1) << where.x() << " " << under.x();
        EXPECT_LE(std::abs(where.center().y() - under.center().y()), 1) << where.y() << " " << under.y();
        // The window's own size, not a default one placed before it had any.
        EXPECT_EQ(where.size(), status->sizeHint());
        const QRect lastRow(status->Label(SessionRow::Settings)->mapTo(status, QPoint(0, 0)) + where.topLeft(),
                            status->Label(SessionRow::Settings)->size());
        EXPECT_TRUE(screen.Size().contains(lastRow)) << "its last row, Settings";
        model.Close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status->isVisible(); }, kWaitMs));
    }
}

// `tarvo --dial-setup` on a bare X server: each of its windows draws its
// title in a strip as the register's other windows do (the screen shows
// the strip's blue across the window's top) and stands in the middle of
// the screen, whole.
TEST_F(BareXServerTest, TheDialUpWindowsDrawTheirTitleAndStandInTheMiddle) {
    std::filesystem::create_directories(dir / "Files");
    TextTables tables;
    FillTextTables(tables);
    DialSetupWindows windows([] {});
    DialSetupSetup setup;
    setup.programFolder = dir.Path();
    setup.tables = &tables;
    DialSetupForm form(windows, setup);
    windows.SetForm(&form);
    form.Load();
    const auto titleBlue = [&](QWidget* w) { return TitleStripBlue(screen, w); };
    struct Shown {
        const char* what;
        QWidget* window;
        QLabel* title;
        std::string caption;
    };
    const DialSetupCaptions& c = DialSetup_Captions(1);
    for (const Shown& s :
         {Shown{"Dial-Up Connection", windows.FrmDialUp(), windows.DialUpTitle(), c.title},
          Shown{"New Dial-Up Connection", windows.FrmNewDialUp(), windows.NewDialUpTitle(), c.newTitle}}) {
        SCOPED_TRACE(s.what);
        if (s.window == windows.FrmNewDialUp()) form.New_Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window, kWaitMs));
        ASSERT_NE(s.title, nullptr);
        EXPECT_EQ(s.title->text().toStdString(), s.caption);
        EXPECT_TRUE(QTest::qWaitFor([&] { return titleBlue(s.window) > 0.9; }, kWaitMs)) << titleBlue(s.window);
        const QRect where = screen.Where(s.window->winId());
        EXPECT_TRUE(screen.Size().contains(where))
            << "at " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
        EXPECT_LE(std::abs(where.center().x() - screen.Size().center().x()), 1) << where.x();
        EXPECT_LE(std::abs(where.center().y() - screen.Size().center().y()), 1) << where.y();
    }
}

// The dial-up set-up's new entry on a bare X server, where it has no close
// box: Escape on the keyboard goes back to the first window, Dial.Set kept.
// A Connect that fails says why on the first window's line, the window
// grown to show it, whole and in the middle still.
TEST_F(BareXServerTest, TheDialUpSetUpIsLeftWithEscapeAndSaysWhyAConnectFailed) {
    std::filesystem::create_directories(dir / "Files");
    const std::string kept = "Main Line\r\nshop12\r\npw\r\n";
    dir.Write("Files/Dial.Set", kept);
    TextTables tables;
    FillTextTables(tables);
    DialSetupWindows windows([] {});
    DialSetupSetup setup;
    setup.programFolder = dir.Path();
    setup.tables = &tables;
    setup.commands.connect = "/nonexistent/dial {entry}";
    setup.internet.url = offline.Url();
    setup.internet.connectTimeoutMs = 300;
    FormFocus focus;  // as `tarvo --dial-setup` has it: each window takes the keyboard as it opens
    qApp->installEventFilter(&focus);
    DialSetupForm form(windows, setup);
    windows.SetForm(&form);
    form.Load();
    form.New_Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.FrmNewDialUp(), kWaitMs));
    ASSERT_TRUE(HasTheKeyboard(windows.FrmNewDialUp()));
    keyboard.Type("other");
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.DialUpName()->text() == "other"; }, kWaitMs));
    keyboard.Type("\x1b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.FrmDialUp()->isVisible(); }, kWaitMs));
    EXPECT_FALSE(windows.FrmNewDialUp()->isVisible());
    EXPECT_EQ(dir.Read("Files/Dial.Set"), kept);

    form.Entry_Chosen(0);
    form.Connect_Click();  // no runner: the dial runs here and now
    const std::string said = windows.LblMessage()->text().toStdString();
    EXPECT_EQ(said, "Unable to Dial Out to Internet\nThe dial command cannot be started: /nonexistent/dial.");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.FrmDialUp(), kWaitMs));
    QRect where;
    // The window on the screen as it is now: grown, and placed again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            where = screen.Where(windows.FrmDialUp()->winId());
            return where.size() == windows.FrmDialUp()->frameGeometry().size();
        },
        kWaitMs));
    EXPECT_TRUE(screen.Size().contains(where));
    EXPECT_LE(std::abs(where.center().x() - screen.Size().center().x()), 1) << where.x();
    EXPECT_LE(std::abs(where.center().y() - screen.Size().center().y()), 1) << where.y();
    const QRect line(windows.LblMessage()->mapTo(windows.FrmDialUp(), QPoint(0, 0)) + where.topLeft(),
                     windows.LblMessage()->size());
    EXPECT_TRUE(where.contains(line));
    EXPECT_GE(windows.LblMessage()->height(), windows.LblMessage()->heightForWidth(windows.LblMessage()->width()));
}

// A box sized to its wrapped text: every line of a long text shows whole,
// over nothing (a first start) and over the register.
TEST_F(BareXServerTest, ABoxShowsAllOfItsWrappedText) {
    ExpectLongTextsShownWhole(screen, nullptr, kWaitMs);
    ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kWaitMs));
    ExpectLongTextsShownWhole(screen, app->Register(), kWaitMs);
}

}  // namespace
}  // namespace tarvo::ui
