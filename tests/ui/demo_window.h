// The real program started on a temporary copy of the bundled demo store, its
// register window open offscreen, for tests that type into it and read it.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "config/constants.h"
#include "data/data_state.h"
#include "data/log.h"
#include "demo_copy.h"
#include "kernel/register_state.h"
#include "platform/process.h"
#include "print/printer_output.h"
#include "program_state.h"
#include "register/screen_actions.h"
#include "sale/sale_save.h"
#include "sale/sale_state.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "test_net.h"
#include "ui/app_controller.h"
#include "ui/register_box.h"
#include "ui/register_layout.h"

namespace tarvo::ui {

// The program-wide state as a fresh start has it. A register of an earlier
// test may have ended in the middle of a sale (saved, its printout on the
// screen, the next not started).
inline void FreshRegisterState() {
    ResetProgramState();
    RegisterState_Reset();
    gPrint = PrintState{};
    gSaleSave = SaleSaveState{};
    MessageBoxesShown().clear();
}

// Message boxes really shown and waited on (the tests' main records them
// instead) while it lives.
class InteractiveBoxes {
public:
    InteractiveBoxes() : was_(qgetenv("TARVO_NONINTERACTIVE")) { qunsetenv("TARVO_NONINTERACTIVE"); }
    ~InteractiveBoxes() { qputenv("TARVO_NONINTERACTIVE", was_); }

private:
    QByteArray was_;
};

// Watches for a message box or question and answers it as the cashier does:
// by default Enter, typed into what holds the box's focus; after `seen` has
// looked at the box and the screen behind it.
class BoxCloser {
public:
    using Answer = std::function<void(RegisterBox*)>;
    static void Enter(RegisterBox* box) {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    }
    explicit BoxCloser(std::function<void(RegisterBox*)> seen, Answer answer = Enter)
        : seen_(std::move(seen)), answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<RegisterBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts.append(box->Text());
                modal = QApplication::activeModalWidget() == box;
                if (seen_) seen_(box);
                answer_(box);
                return;
            }
        });
        timer_.start(50);
    }
    QStringList texts;
    bool modal = false;

private:
    std::function<void(RegisterBox*)> seen_;
    Answer answer_;
    QTimer timer_;
};

// The register's sessions go to the FTP server at `host` (plain FTP, no
// second host) as `user`.
inline void SessionsGoTo(const std::string& host, const std::string& user, const std::string& password) {
    ServerValues& s = gConstants.servers;
    s.gFtpHost = host;
    s.gFtpHostAlternate.clear();
    s.gFtpUser = user;
    s.gFtpPassword = password;
    s.gFtpTls = false;
}

class DemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshRegisterState();
        ASSERT_TRUE(offline.Bound());
        ASSERT_TRUE(CopyDemoStore(dir.Path(), offline.Port()));
        app = std::make_unique<AppController>(dir.Path(), nullptr);
        app->Context().internet.url = offline.Url();
        app->Context().internet.connectTimeoutMs = 5000;  // loopback refuses at once
        app->Context().internet.totalTimeoutMs = 5000;
        BeforeStart();
        app->Start();
        // The start runs on its own thread; a loaded machine may take a while.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->Register() && app->Register()->isVisible(); }, 20000));
        window = app->Register();
        entry = window->findChild<QLineEdit*>(ControlObjectName(kEntryBox));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        app.reset();
        Data_CloseAll(gData);
        ProgramLog().Close();
    }

    // What a test sets on the program before it starts.
    virtual void BeforeStart() {}

    // Typed into the entry box, then Enter.
    void Type(const char* text) {
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }
    QWidget* W(Control name, int index = 0) { return window->Control(ControlId{name, index}); }
    // A key of the window by its object name ("mDept_5", "BSys_5"); null when none.
    QPushButton* Key(const char* objectName) { return window->findChild<QPushButton*>(objectName); }
    // Touches a key of the window, which must be there and enabled.
    void Touch(const char* objectName) {
        QPushButton* key = Key(objectName);
        ASSERT_NE(key, nullptr) << objectName;
        ASSERT_TRUE(key->isVisible() && key->isEnabled()) << objectName;
        QTest::mouseClick(key, Qt::LeftButton);
    }
    // The on-screen printout.
    QPlainTextEdit* Printout() { return qobject_cast<QPlainTextEdit*>(W(Control::Txt_Printer)); }
    // The demo cashier logs in with an opening amount of 100.
    void LogIn() {
        Type("1111");
        Type("100");
        ASSERT_EQ(gReg.gCashierIndex, 1);
    }

    TestDir dir;
    ClosedPort offline;
    std::unique_ptr<AppController> app;
    RegisterWindow* window = nullptr;
    QLineEdit* entry = nullptr;
};

}  // namespace tarvo::ui
