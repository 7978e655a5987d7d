// The keys held through the real window: the demo store's register asks a
// back office on 127.0.0.1 that holds its answer until the test lets it go
// (the server test, System key 6), and meanwhile the cashier types into the
// window as the keyboard and a scanner do: a code and Enter, Delete, Insert,
// F5, the function keys and the numeric pad. None of them acts: the sale,
// the page and the keys drawn stay as they were, the message line says to
// wait and the entry box is empty. Once the answer is in, the register sells
// on.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "backoffice/dispatcher_stub.h"
#include "demo_window.h"
#include "register/system_page.h"
#include "sale/sale.h"
#include "test_sale.h"
#include "ui/qt_text.h"

namespace tarvo::ui {
namespace {

constexpr int kWaitMs = 20000;  // a limit for a loaded machine, not a measure

class KeyHoldWindowTest : public DemoWindowTest {
protected:
    void SetUp() override {
        DemoWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(stub.Bound());
        stub.UseAsSlot(1);
        gConstants.servers.gServerSlot = 1;
        // The back office answers once the test lets it.
        stub.SetHandler([this](const DispatcherCall&) {
            std::unique_lock<std::mutex> lock(mutex);
            let.wait_for(lock, std::chrono::seconds(60), [this] { return answer; });
            return DispatcherAnswer{200, "<test>Test Successful</test>"};
        });
        LogIn();
    }
    void TearDown() override {
        Answer();
        DemoWindowTest::TearDown();
    }
    void Answer() {
        std::lock_guard<std::mutex> lock(mutex);
        answer = true;
        let.notify_all();
    }
    std::string MessageLine() {
        auto* line = qobject_cast<QLineEdit*>(W(Control::txtCIA));
        return line ? ToCore(line->text()) : "(no message line)";
    }
    // Which keys of the window are drawn enabled.
    std::string KeysDrawn() {
        std::string drawn;
        for (const char* key : {"BReg_1", "BReg_2", "BReg_3", "BReg_4", "BSys_1", "BSys_6", "BDep_1", "mDept_1",
                                "mDept_2", "mNumeric_1", "BPayment", "mTotalRegister"}) {
            QPushButton* k = Key(key);
            drawn += k && k->isEnabled() ? '1' : '0';
        }
        return drawn;
    }

    DispatcherStub stub;
    std::mutex mutex;
    std::condition_variable let;
    bool answer = false;
};

TEST_F(KeyHoldWindowTest, KeysTypedIntoTheWindowDuringAWaitDoNotAct) {
    Type("1001");
    ASSERT_EQ(TestSale().itemCount, 1);
    const KeyPage page = gReg.gKeyPage;
    System_Process(CurrentSale(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stub.Calls().empty(); }, kWaitMs)) << "the back office was not asked";
    const std::string drawn = KeysDrawn();
    EXPECT_EQ(drawn.find('1'), std::string::npos) << drawn;

    struct Typed {
        const char* what;
        std::function<void()> type;
    } typed[] = {
        {"a code and Enter", [&] { Type("1002"); }},
        {"a code and the pad's Enter",
         [&] {
             QTest::keyClicks(entry, "1002");
             QTest::keyClick(entry, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"Delete", [&] { QTest::keyClick(entry, Qt::Key_Delete); }},
        {"Insert", [&] { QTest::keyClick(entry, Qt::Key_Insert); }},
        {"F5", [&] { QTest::keyClick(entry, Qt::Key_F5); }},
        {"F2", [&] { QTest::keyClick(entry, Qt::Key_F2); }},
        {"F1", [&] { QTest::keyClick(entry, Qt::Key_F1); }},
        {"F6", [&] { QTest::keyClick(entry, Qt::Key_F6); }},
        {"the pad's *",
         [&] {
             QTest::keyClick(entry, Qt::Key_3, Qt::KeypadModifier);
             QTest::keyClick(entry, Qt::Key_Asterisk, Qt::KeypadModifier);
         }},
        {"the pad's /",
         [&] {
             QTest::keyClick(entry, Qt::Key_2, Qt::KeypadModifier);
             QTest::keyClick(entry, Qt::Key_Slash, Qt::KeypadModifier);
         }},
        {"the pad's +", [&] { QTest::keyClick(entry, Qt::Key_Plus, Qt::KeypadModifier); }},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.what);
        t.type();
        QTest::qWait(0);
        EXPECT_EQ(TestSale().itemCount, 1);
        EXPECT_EQ(TestSale().lines[1].quantity, 1);
        EXPECT_EQ(gReg.gKeyPage, page);
        EXPECT_EQ(KeysDrawn(), drawn);
        EXPECT_EQ(entry->text().toStdString(), "");
        EXPECT_EQ(MessageLine(), "Request In Progress, Please Wait ... ");
    }
    EXPECT_EQ(stub.Calls().size(), 1u);

    Answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return MessageLine() == "Test Successful "; }, kWaitMs)) << MessageLine();
    EXPECT_NE(KeysDrawn(), drawn);
    Type("1002");
    ASSERT_EQ(TestSale().itemCount, 2);
}

}  // namespace
}  // namespace tarvo::ui
