// The program's windows under a real window manager (openbox) on the tests'
// X server, started before the register or while it runs, full screen as on
// a till with a desktop or in an ordinary window (--windowed): the screen
// shows every window as the window draws itself, inside the manager's frame,
// read from the X server's screen as a monitor shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "box_closed_with_enter.h"
#include "box_text_shown.h"
#include "config/constants.h"
#include "online/deposit_office.h"
#include "transfer/session_window.h"
#include "ui/cash_count_form.h"
#include "ui/demo_window.h"
#include "ui/deposit_window.h"
#include "ui/entry_window.h"
#include "ui/register_box.h"
#include "ui/search_window.h"
#include "ui/session_window.h"
#include "x_keyboard.h"
#include "x_screen.h"

namespace tarvo::ui {
namespace {

// A limit for a machine loaded five times its cores (openbox and the X
// server then wait their turn for seconds), not a measure: every wait below
// ends on its event, at once where the machine is idle.
constexpr int kWaitMs = 120000;

enum class ManagerStarts { BeforeTheRegister, WhileTheRegisterRuns };

struct Desktop {
    ManagerStarts when;
    bool windowed;
    const char* name;
};

// How the screen shows a window: the share of its pixels shown as the window
// draws them, and the share shown black.
struct Shown {
    double asDrawn = 0;
    double black = 0;
    QRect where;
};

class WindowManagerTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        FreshRegisterState();
        ASSERT_TRUE(screen.Ready());
        ASSERT_FALSE(screen.HasWindowManager()) << "a window manager left on the tests' screen";
        ASSERT_TRUE(offline.Bound());
        ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
    }
    void TearDown() override {
        app.reset();
        manager.Stop();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }
    void Start() {
        app = std::make_unique<AppController>(dir.Path(), nullptr);
        app->SetWindowed(GetParam().windowed);
        app->Context().internet.url = offline.Url();
        app->Context().internet.connectTimeoutMs = 300;
        app->Context().internet.totalTimeoutMs = 1000;
        app->Start();
    }

    // The window's pixels off the screen count as not shown.
    Shown ShownOf(QWidget* w) {
        Shown s;
        if (!w->isVisible()) return s;
        s.where = screen.Where(w->winId());
        const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (s.where.isEmpty() || drawn.size() != s.where.size()) return s;
        const QRect visible = s.where & screen.Size();
        const QImage shown = screen.Shows(visible);
        if (shown.size() != visible.size()) return s;
        long same = 0, black = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = drawn.pixel(x + visible.x() - s.where.x(), y + visible.y() - s.where.y());
                if (qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8)
                    ++same;
                if ((a & 0xffffff) == 0) ++black;
            }
        const double all = static_cast<double>(drawn.width()) * drawn.height();
        s.asDrawn = same / all;
        s.black = black / all;
        return s;
    }
    // The screen comes to show `w` as it draws itself (a blinking text
    // cursor aside).
    void ExpectDrawn(QWidget* w, const char* what) {
        Shown s;
        const bool drawn = QTest::qWaitFor(
            [&] {
                s = ShownOf(w);
                return s.asDrawn >= 0.98;
            },
            kWaitMs);
        EXPECT_TRUE(drawn) << what << " (" << GetParam().name << "): the screen shows "
                           << static_cast<int>(s.asDrawn * 100) << "% of its pixels as drawn, "
                           << static_cast<int>(s.black * 100) << "% black, at " << s.where.x() << "," << s.where.y()
                           << " " << s.where.width() << "x" << s.where.height() << " (window " << w->width() << "x"
                           << w->height() << ")";
    }
    // The dark pixels (text, lines) the screen shows where `part` of a window is.
    int DarkPixelsShown(QWidget* part) {
        const QRect where = screen.Where(part->window()->winId());
        const QRect area = QRect(part->mapTo(part->window(), QPoint(0, 0)), part->size()).translated(where.topLeft());
        const QImage shown = screen.Shows(area & screen.Size());
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qGray(shown.pixel(x, y)) < 100) ++dark;
        return dark;
    }
    void Type(const char* text) {
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }
    void Touch(const char* objectName) {
        auto* key = app->Register()->findChild<QPushButton*>(objectName);
        ASSERT_NE(key, nullptr) << objectName;
        ASSERT_TRUE(key->isVisible() && key->isEnabled()) << objectName;
        QTest::mouseClick(key, Qt::LeftButton);
    }
    bool Shows(QWidget* w) {
        return QTest::qWaitFor([&] { return w->isVisible(); }, kWaitMs);
    }
    bool Gone(QWidget* w) {
        return QTest::qWaitFor([&] { return !w->isVisible() && app->Register()->isVisible(); }, kWaitMs);
    }

    TestDir dir;
    ClosedPort offline;
    XScreen screen;
    WindowManager manager;
    std::unique_ptr<AppController> app;
    // The register opened on the case's desktop: with the manager started
    // before it, or started once `onTheBareServer` has checked the register
    // on the bare X server; framed by the manager then.
    void OpenRegister(const std::function<void(RegisterWindow*)>& onTheBareServer) {
        const bool managerFirst = GetParam().when == ManagerStarts::BeforeTheRegister;
        if (managerFirst) {
            ASSERT_TRUE(manager.Start(screen)) << "openbox";
        }
        Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, kWaitMs));
        reg = app->Register();
        entry = reg->findChild<QLineEdit*>(ControlObjectName(kEntryBox));
        ASSERT_NE(entry, nullptr);
        if (!managerFirst) {
            onTheBareServer(reg);
            ASSERT_TRUE(manager.Start(screen)) << "openbox";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Framed(reg->winId()); }, kWaitMs)) << "openbox frames it";
        // The register stands where the manager put it, as the program
        // knows it: a window placed over it from here on is placed over
        // that (on a loaded machine the manager's fitting of it into its
        // frame came after the first window placed over it).
        ASSERT_TRUE(QTest::qWaitFor([&] { return reg->geometry() == screen.Where(reg->winId()); }, kWaitMs))
            << "the program's register at " << reg->geometry().y() << ", the server's at "
            << screen.Where(reg->winId()).y();
    }

    RegisterWindow* reg = nullptr;
    QLineEdit* entry = nullptr;
};

TEST_P(WindowManagerTest, EveryWindowIsDrawnInsideTheManagersFrame) {
    OpenRegister([&](RegisterWindow* bare) { ExpectDrawn(bare, "the register on the bare X server"); });
    if (HasFatalFailure()) return;
    ExpectDrawn(reg, "the register");

    // The status window of a session, its first steps reported.
    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);
    status->SetClosingPauseMs(0);
    SessionWindow model(status);
    model.Open(false);
    model.Report(SessionRow::Internet, StepReport::Passed);
    model.Report(SessionRow::Server, StepReport::Started);
    ASSERT_TRUE(Shows(status));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Framed(status->winId()); }, kWaitMs)) << "openbox frames it";
    ExpectDrawn(status, "the Communication Status window");
    model.Report(SessionRow::Server, StepReport::Passed);
    model.Report(SessionRow::Sales, StepReport::Started);
    ExpectDrawn(status, "the Communication Status window, a step later");
    // Its rows and their pictures are on the screen, not an empty window.
    for (SessionRow row : {SessionRow::Internet, SessionRow::Server, SessionRow::Sales, SessionRow::Settings})
        EXPECT_GT(DarkPixelsShown(status->Label(row)), 20) << status->Label(row)->text().toStdString();
    EXPECT_GT(DarkPixelsShown(status->Picture(SessionRow::Server, 1)), 5) << "the check of the server row";
    model.Close();
    ASSERT_TRUE(Gone(status));

    // A message box over the register.
    qunsetenv("TARVO_NONINTERACTIVE");
    bool boxShown = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, kWaitMs)) return;
        QWidget* box = QApplication::activeModalWidget();
        boxShown = true;
        ExpectDrawn(box, "a message box");
        box->close();
    });
    ShowMessageBox(reg, "Printing Completed");
    qputenv("TARVO_NONINTERACTIVE", "1");
    EXPECT_TRUE(boxShown);

    Type("1111");  // the cashier
    Type("100");   // the opening amount
    ASSERT_FALSE(gReg.gLoggedOut);

    // The product search.
    QTest::keyClicks(entry, "c");
    QTest::keyClick(entry, Qt::Key_F12);
    SearchWindow* search = app->Search();
    ASSERT_TRUE(Shows(search));
    ExpectDrawn(search, "the product search");
    QTest::keyClick(search, Qt::Key_Escape);
    ASSERT_TRUE(Gone(search));

    // The forms a page's key opens in the register's place: each drawn,
    // then left as the cashier leaves it. The deposit form asks a back
    // office on 127.0.0.1.
    DepositOffice office;
    gConstants.servers.gServerSlot = 1;
    office.Healthy();
    struct Form {
        const char* what;
        const char* page;
        const char* key;
        QWidget* window;
        std::function<void()> leave;
    };
    EntryWindow* newClient = app->Entry();
    CashCountWindow* count = app->CashCount();
    DepositWindow* deposit = app->Deposit();
    const Form forms[] = {
        {"the entry form (a new client)", "BSys_2", "mDept_5", newClient,
         [&] {
             for (int i = 0; i < 2 && newClient->isVisible(); ++i) QTest::keyClick(newClient->Col2(1), Qt::Key_Escape);
         }},
        {"the cash count", "BSys_4", "mDept_2", count, [&] { QTest::keyClick(count, Qt::Key_Escape); }},
        {"the deposit form", "BSys_5", "mDept_5", deposit,
         [&] { QTest::mouseClick(deposit->Cmd_Cancel(), Qt::LeftButton); }},
    };
    for (const Form& f : forms) {
        Touch(f.page);
        Touch(f.key);
        ASSERT_TRUE(Shows(f.window)) << f.what;
        ExpectDrawn(f.window, f.what);
        f.leave();
        ASSERT_TRUE(Gone(f.window)) << f.what;
    }
}

// What the operator types on the X server's keyboard reaches the register,
// a message box over it and the register again once the box is closed with
// Enter, also when the manager starts while the register runs; the status
// window of a session stays over the register and leaves it the keyboard.
TEST_P(WindowManagerTest, TheKeyboardReachesTheFormInFront) {
    XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.MovePointerTo(1023, 767);
    const auto hasTheKeyboard = [&](QWidget* w) {
        return QTest::qWaitFor([&] { return screen.HasKeyboard(w->winId()); }, kWaitMs);
    };
    OpenRegister([&](RegisterWindow* bare) { EXPECT_TRUE(hasTheKeyboard(bare)) << "on the bare X server"; });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hasTheKeyboard(reg)) << "the register has the keyboard in the manager's frame";
    keyboard.Type("11");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text() == "11"; }, kWaitMs)) << entry->text().toStdString();

    // A box the operator closes with Enter on the keyboard.
    EXPECT_TRUE(BoxClosedWithEnter(reg, keyboard, hasTheKeyboard, kWaitMs));
    ASSERT_TRUE(hasTheKeyboard(reg)) << "the register has the keyboard back";
    keyboard.Type("11");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text() == "1111"; }, kWaitMs)) << entry->text().toStdString();

    // The status window over the register; the keys still go to the register.
    QtSessionWindow* status = app->Session();
    SessionWindow model(status);
    model.Open(false);
    ASSERT_TRUE(Shows(status));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.StackedAbove(status->winId(), reg->winId()); }, kWaitMs));
    keyboard.Type("1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->text() == "11111"; }, kWaitMs)) << entry->text().toStdString();
    model.Close();
}

// The first "Communication Status" window of a run under the manager:
// whole on the screen with the manager's frame, centred over the register,
// and with one title, its own strip, as a box has (no title bar of the
// manager's above it).
TEST_P(WindowManagerTest, TheFirstStatusWindowStandsCentredWithOneTitle) {
    OpenRegister([](RegisterWindow*) {});
    if (HasFatalFailure()) return;
    // What the manager puts above a box of the register's: its title bar, if
    // any.
    RegisterBox box(reg, "Tarvo", "Printing Completed", RegisterBox::Kind::Message);
    box.setModal(false);
    box.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Framed(box.winId()) && !screen.Where(box.winId()).isEmpty(); },
                                kWaitMs));
    const int boxTitle = screen.Where(box.winId()).top() - screen.FrameOf(box.winId()).top();
    box.hide();

    QtSessionWindow* status = app->Session();
    ASSERT_NE(status, nullptr);
    // The window is placed over where the program knows the register
    // stands: on a loaded machine the manager's last move of it may not
    // have reached the program yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reg->window()->geometry() == screen.Where(reg->winId()); }, kWaitMs))
        << "the program never learnt where the manager put the register";
    SessionWindow model(status);
    model.Open(false);
    ASSERT_TRUE(Shows(status));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.Framed(status->winId()); }, kWaitMs)) << "openbox frames it";
    QRect where, frame;
    const QRect under = screen.Where(reg->winId());
    // Placed by the program, kept there by the manager.
    const bool centred = QTest::qWaitFor(
        [&] {
            where = screen.Where(status->winId());
            frame = screen.FrameOf(status->winId());
            return !where.isEmpty() && std::abs(where.center().x() - under.center().x()) <= 1 &&
                   std::abs(where.center().y() - under.center().y()) <= 1;
        },
        kWaitMs);
    EXPECT_TRUE(centred) << "at " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height()
                         << ", the register at " << under.x() << "," << under.y() << " " << under.width() << "x"
                         << under.height();
    EXPECT_TRUE(screen.Size().contains(frame))
        << "framed at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(where.size(), status->sizeHint());
    EXPECT_EQ(where.top() - frame.top(), boxTitle) << "a title bar of the manager's over its own strip";
    model.Close();
}

// Under the window manager too a box is sized to its wrapped text: every
// line of a long text shows whole, over nothing (a first start) and over
// the register.
TEST_P(WindowManagerTest, ABoxShowsAllOfItsWrappedText) {
    OpenRegister([](RegisterWindow*) {});
    if (HasFatalFailure()) return;
    ExpectLongTextsShownWhole(screen, nullptr, kWaitMs);
    ExpectLongTextsShownWhole(screen, reg, kWaitMs);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowManagerTest,
    ::testing::Values(Desktop{ManagerStarts::BeforeTheRegister, false, "full screen, manager first"},
                      Desktop{ManagerStarts::WhileTheRegisterRuns, false, "full screen, manager started later"},
                      Desktop{ManagerStarts::BeforeTheRegister, true, "windowed, manager first"},
                      Desktop{ManagerStarts::WhileTheRegisterRuns, true, "windowed, manager started later"}),
    [](const ::testing::TestParamInfo<Desktop>& p) {
        return std::string(p.param.when == ManagerStarts::BeforeTheRegister ? "ManagerFirst" : "ManagerLater") +
               (p.param.windowed ? "Windowed" : "FullScreen");
    });

}  // namespace
}  // namespace tarvo::ui
