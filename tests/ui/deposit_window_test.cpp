// The deposit window offscreen: each mode in both languages shows the form's
// captions, every text fits its control at the screen sizes of the tills,
// and typing, Enter and the buttons reach the form, which saves through the
// back office with the buttons locked meanwhile.
#include "ui/deposit_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "data/data_state.h"
#include "data/log.h"
#include "kernel/register_state.h"
#include "online/deposit_office.h"
#include "platform/background_runner.h"
#include "register/register_fixture.h"
#include "screen/controls.h"
#include "test_dir.h"
#include "ui/qt_text.h"
#include "ui/register_box.h"
#include "ui/text_fit.h"

namespace tarvo::ui {
namespace {

// Builds a DepositForm over a DepositWindow with a ManualRunner, so background work runs only when
// a test calls RunUntilIdle. The stub office answers as server slot 1. Tickets are recorded in
// `printed` instead of printed. The category and cashier tables are filled by hand.
class DepositWindowTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
        gTerminalNumber = "1234567";
        gSettings.gSiteId = "12";
        gConstants.servers.gServerSlot = 1;
        office.stub.UseAsSlot(1);
        office.Healthy();
        // Entry 0 of each table is left empty and the counts start at entry 1. Combo index 1 is
        // therefore "20020 Fines", whose five-character code 20020 shows up in the saved line's
        // SQL.
        gData.CategoryTable = {{}, {"1", "10010 Licences and Permits of the County"}, {"2", "20020 Fines"}};
        gData.gCategoryCount = 2;
        gData.CashierTable = {{}, {"42", "1111", "Dana", 1}};
        gData.gCashierCount = 1;
        gReg.gCashierIndex = 1;
        // The register starts visible, so the tests can check that Load hides it and that Cancel
        // brings it back.
        screen.SetVisible(kRegisterForm, true);
        DepositFormSetup s;
        s.runner = &runner;
        s.clock = &clock;
        // Each back-office send gets a 3000 ms limit and the runner's stop token.
        s.sender = [](std::stop_token stop) { return Deposit_BackOfficeSender(3000, stop); };
        s.printTicket = [this](const DepositTicketData& t) {
            printed.push_back(t.number);
            return true;
        };
        window = std::make_unique<DepositWindow>();
        form = std::make_unique<DepositForm>(*window, s);
    }
    // The runner is drained first so no queued job is left pending when the form goes away. The
    // form is then destroyed before the window it was built over.
    void TearDown() override {
        runner.RunUntilIdle(5000);
        form.reset();
        window.reset();
        Data_Reset(gData);
        ProgramLog().Close();
        RegisterTest::TearDown();
    }
    // Returns the text of each visible control whose text does not fit its room; an empty vector
    // means everything fits. Controls with no measurable room or no text are skipped.
    std::vector<std::string> Overflowing() {
        std::vector<std::string> out;
        int checked = 0;
        for (QWidget* w : window->TextControls()) {
            if (!w->isVisibleTo(window.get())) continue;
            const std::optional<TextRoom> room = TextRoomOf(w);
            const QString text = TextOf(w);
            if (!room || text.isEmpty()) continue;
            ++checked;
            bool fits = TextFits(w->font(), text, *room);
            // A non-wrapping control must also hold the text on one line: its full advance must
            // fit the width and one line's height must fit the height.
            if (!room->wraps) {
                const QFontMetrics fm(w->font());
                fits = fits && fm.horizontalAdvance(text) <= room->rect.width() && fm.height() <= room->rect.height();
            }
            if (!fits) out.push_back(text.toStdString());
        }
        // Guards against passing with nothing measured, for example if the controls were hidden.
        EXPECT_GE(checked, 6);  // the title, captions, message and buttons were measured
        return out;
    }

    TestDir dir;
    DepositOffice office;
    ManualRunner runner;
    std::vector<std::string> printed;
    std::unique_ptr<DepositWindow> window;
    std::unique_ptr<DepositForm> form;
};

// Covers 2 languages × 4 modes × 3 sizes, so 24 layouts are measured. Each mode is loaded from the
// register and cancelled back to it.
TEST_F(DepositWindowTest, EveryModeFitsInBothLanguagesAtEveryScreenSize) {
    const QSize screens[] = {{800, 600}, {1024, 768}, {1920, 1080}};
    for (int language : {1, 2}) {
        gSettings.gLanguage = static_cast<std::int16_t>(language);
        for (DepositMode mode :
             {DepositMode::NewDeposit, DepositMode::NewLine, DepositMode::PrintDeposit, DepositMode::ModifyLine}) {
            form->Load(mode);
            ASSERT_TRUE(window->isVisible());
            EXPECT_FALSE(screen.Visible(kRegisterForm));
            EXPECT_EQ(window->Lbl_Title()->text().toStdString(), Deposit_ModeCaptions(mode, language).title);
            EXPECT_EQ(window->Cmd_Save()->text().toStdString(), Deposit_ModeCaptions(mode, language).save);
            EXPECT_EQ(window->Box(kDepositRecord)->isVisible(), mode == DepositMode::ModifyLine);
            EXPECT_EQ(window->Chk_Print()->isVisible(), mode == DepositMode::PrintDeposit);
            // Record box only in ModifyLine, print check box only in PrintDeposit, revenue combo
            // in every mode except PrintDeposit.
            EXPECT_EQ(window->Cmb_Rev()->isVisible(), mode != DepositMode::PrintDeposit);
            // The longest message the form writes.
            window->Lbl_Msg()
                ->setText("Deposit 1234567890 was saved without its line. The record is not found. Try again with the "
                          "RECORD NUMBER.");
            for (const QSize& size : screens) {
                window->resize(size);
                // Lets the layout apply the new size before the texts are measured.
                QApplication::processEvents();
                EXPECT_EQ(Overflowing(), std::vector<std::string>{})
                    << "language " << language << " mode " << static_cast<int>(mode) << " at " << size.width() << "x"
                    << size.height();
            }
            form->Cancel_Click();
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(screen.Visible(kRegisterForm));
        }
    }
}

TEST_F(DepositWindowTest, ANewDepositTypedAndSavedThroughTheWindow) {
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form->Load(DepositMode::NewDeposit);
    QApplication::processEvents();
    QLineEdit* number = window->Box(kDepositNumber);
    number->setFocus();
    QTest::keyClicks(number, "4711");
    // Enter starts the number check as background work, which the ManualRunner holds until
    // RunUntilIdle.
    QTest::keyClick(number, Qt::Key_Return);  // the number is checked
    // Both buttons stay locked while the check is pending, so the form cannot be saved or left
    // mid-request.
    EXPECT_FALSE(window->Cmd_Save()->isEnabled());
    EXPECT_FALSE(window->Cmd_Cancel()->isEnabled());
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_TRUE(window->Cmd_Save()->isEnabled());
    QTest::keyClicks(window->Box(kDepositDate), "03-15-2026");
    QTest::keyClicks(window->Box(kDepositAmount), "75.25");
    form->Revenue_Chosen(1);
    form->Cash_Toggled(true);
    QTest::mouseClick(window->Cmd_Save(), Qt::LeftButton);
    // The form shows this message at the click, before the runner has run the save.
    EXPECT_EQ(window->Lbl_Msg()->text().toStdString(), "Request In Progress, Please Wait ... ");
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(window->Lbl_Msg()->text().toStdString(), "Entry Saved Successfully");
    // The first line of a new deposit gets number 1, the '1' at the start of the inserted values.
    EXPECT_EQ(window->Box(kDepositLine)->text().toStdString(), "1");
    EXPECT_NE(office.Sql().back().find("Values('1',Trim('4711'),'75.25','20020',12)"), std::string::npos);
    QTest::mouseClick(window->Cmd_Cancel(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(screen.Visible(kRegisterForm));
}

// The boxes really open here (not printed as in the other tests): each one is
// read off the screen, title and text, together with what the form behind
// it shows at that moment, and closed with its button.
TEST_F(DepositWindowTest, TheNewNumberBoxOpensOverTheSavedResult) {
    // Same entry as the previous test, up to the point of saving.
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form->Load(DepositMode::NewDeposit);
    QApplication::processEvents();
    QTest::keyClicks(window->Box(kDepositNumber), "4711");
    QTest::keyClick(window->Box(kDepositNumber), Qt::Key_Return);
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    QTest::keyClicks(window->Box(kDepositDate), "03-15-2026");
    QTest::keyClicks(window->Box(kDepositAmount), "75.25");
    form->Revenue_Chosen(1);

    struct Seen {
        std::string title, text, message, line;
        bool saveEnabled, cancelEnabled;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    QTimer closer;
    // Every 10 ms the timer looks for a modal RegisterBox. It records the box's title and text
    // along with the form's state behind it, then closes the box with OK.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<RegisterBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.push_back({box->TitleLabel()->text().toStdString(), box->Text().toStdString(),
                        window->Lbl_Msg()->text().toStdString(), window->Box(kDepositLine)->text().toStdString(),
                        window->Cmd_Save()->isEnabled(), window->Cmd_Cancel()->isEnabled()});
        box->OkButton()->click();
    });
    closer.start(10);
    // With the variable unset the box really opens and waits. It is set back before any assertion,
    // so a failure cannot leave it unset for later tests.
    qunsetenv("TARVO_NONINTERACTIVE");
    QTest::mouseClick(window->Cmd_Save(), Qt::LeftButton);
    const bool idle = runner.RunUntilIdle(5000);
    qputenv("TARVO_NONINTERACTIVE", "1");
    closer.stop();
    ASSERT_TRUE(idle);
    EXPECT_EQ(window->Lbl_Msg()->text().toStdString(), "Entry Saved Successfully");
    const std::vector<Seen> expected{{"New number", "Mark Down The New Number, Then Press Enter To Continue ...",
                                      "Entry Saved Successfully", "1", true, true}};
    EXPECT_EQ(seen, expected);
}

// Typed at speed while the deposit number is checked with the back office:
// nothing typed is lost, each box holds what went into it.
TEST_F(DepositWindowTest, WhatIsTypedWhileTheNumberIsCheckedStaysInItsBoxes) {
    office.Answer(DepositOffice::kMaster, DepositRowsReply({}));
    form->Load(DepositMode::NewDeposit);
    window->activateWindow();
    QApplication::processEvents();
    QLineEdit* number = window->Box(kDepositNumber);
    // The keys below go to whatever holds focus, so typing waits until the number box has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return number->hasFocus(); }, 2000));
    // Keys go where the focus is, as a keyboard's do.
    auto type = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    type("5001");
    tab();
    // Tab out of the number box starts the check. The date and amount are then typed while it is
    // pending.
    ASSERT_TRUE(form->Busy()) << "the number is being checked";
    type("12-11-2026");
    tab();
    type("250.00");
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    QApplication::processEvents();
    EXPECT_EQ(number->text().toStdString(), "5001");
    EXPECT_EQ(window->Box(kDepositDate)->text().toStdString(), "12-11-2026");
    EXPECT_EQ(window->Box(kDepositAmount)->text().toStdString(), "250.00");
    // Focus stays where the typing left it; the end of the check does not move it.
    EXPECT_TRUE(window->Box(kDepositAmount)->hasFocus());
    // What the boxes show is what goes to the back office.
    form->Revenue_Chosen(1);
    QTest::mouseClick(window->Cmd_Save(), Qt::LeftButton);
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(window->Lbl_Msg()->text().toStdString(), "Entry Saved Successfully");
    const auto sql = office.Sql();
    // The next-to-last statement is the deposit's master insert, carrying the typed date and
    // number. The last is its line, with the amount and code 20020.
    EXPECT_NE(sql[sql.size() - 2].find("to_DATE('12-11-2026','mm-dd-yyyy'),'5001'"), std::string::npos)
        << sql[sql.size() - 2];
    EXPECT_NE(sql.back().find("Values('1',Trim('5001'),'250.00','20020',12)"), std::string::npos) << sql.back();
}

}  // namespace
}  // namespace tarvo::ui
