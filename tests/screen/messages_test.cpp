/*
 * Tests the timed message line, the flashing entry box, the message boxes that take over the
 * receipt area, the greeting and the printout view. The fixture swaps in a recorder that counts
 * greeting and button-lock calls, connects the message timers to TimedMessage_Closed, and opens a
 * program log in a temporary directory, which is closed again on teardown. Tests drive the fake
 * timers one Tick at a time and check the screen text, gMessageCounter, the timer intervals and
 * the log contents.
 */
#include "screen/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/line_reader.h"
#include "data/log.h"
#include "log_events.h"
#include "register/register_fixture.h"
#include "register_mode_print.h"
#include "sale/sale_shown.h"
#include "sale/sale_view.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"
#include "test_dir.h"
#include "test_sale.h"

namespace tarvo {
namespace {

// Ids of the message line and of the entry box, the two controls most checks read.
const ControlId kMessageLine{Control::txtCIA, 0};
const ControlId kEntryBox{Control::txtDEA, 0};

// Counts calls and does nothing else, so the tests can see whether the greeting or the button lock
// was asked for.
class RecordingServices : public RegisterServices {
public:
    void Customer_Greeting() override { ++greetings; }
    void Buttons_Lock() override { ++locks; }
    int greetings = 0, locks = 0;
};

class MessagesTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        Reg().services = &recording;
        // Without this connection a tick of the Message timer would not close the timed box.
        MessageTimers_Connect(TimedMessage_Closed);
        // LogTexts reads back this same file name.
        ProgramLog().Open(dir / "1234567.LOG");
    }
    void TearDown() override {
        // The log is closed before the base teardown runs, while the directory still exists.
        ProgramLog().Close();
        RegisterTest::TearDown();
    }

    // The log's events, trailing blanks removed.
    std::vector<std::string> LogTexts() const { return LogEvents(dir.Read("1234567.LOG")); }

    RecordingServices recording;
    TestDir dir;
};

// One message on an idle line sets the counter to 1 and runs the CIA timer for 5 s = 5000 ms; one
// tick clears the line, brings the counter to 0 and stops the timer.
TEST_F(MessagesTest, TimedMessageOnAnIdleLineLastsOneInterval) {
    MessageLine_Show(Msg(Message::InvalidEntry), 5);
    EXPECT_EQ(screen.Text(kMessageLine), "Invalid Entry");
    EXPECT_EQ(gReg.gMessageCounter, 1);
    EXPECT_TRUE(timers.Running(TimerId::CIA));
    EXPECT_EQ(timers.Interval(TimerId::CIA), 5000);
    timers.Tick(TimerId::CIA);
    EXPECT_EQ(screen.Text(kMessageLine), "");
    EXPECT_EQ(gReg.gMessageCounter, 0);
    EXPECT_FALSE(timers.Running(TimerId::CIA));
}

// Counter 2 makes the first tick only count down to 1 and keep the text; the second tick brings it
// to 0 and clears the line.
TEST_F(MessagesTest, MessageReplacingAPendingOneLastsTwoIntervals) {
    MessageLine_Show("first", 5);
    MessageLine_Show("second", 5);
    EXPECT_EQ(screen.Text(kMessageLine), "second");
    EXPECT_EQ(gReg.gMessageCounter, 2);
    timers.Tick(TimerId::CIA);
    EXPECT_EQ(screen.Text(kMessageLine), "second");
    EXPECT_EQ(gReg.gMessageCounter, 1);
    EXPECT_TRUE(timers.Running(TimerId::CIA));
    timers.Tick(TimerId::CIA);
    EXPECT_EQ(screen.Text(kMessageLine), "");
    EXPECT_EQ(gReg.gMessageCounter, 0);
    EXPECT_FALSE(timers.Running(TimerId::CIA));
}

TEST_F(MessagesTest, CounterRecordsUpToThreePendingMessages) {
    struct Case {
        std::int16_t before, after;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {7, 3}};
    for (const Case& c : cases) {
        gReg.gMessageCounter = c.before;
        MessageLine_Show("x", 5);
        EXPECT_EQ(gReg.gMessageCounter, c.after) << c.before;
    }
}

TEST_F(MessagesTest, UntimedMessageStaysAndTheNextTimedOneLastsTwoIntervals) {
    MessageLine_Show("timed", 5);
    // Zero seconds stops the timer but still adds to the counter.
    MessageLine_Show("stays", 0);
    EXPECT_FALSE(timers.Running(TimerId::CIA));
    // Tick returns false for a timer that is not running.
    EXPECT_FALSE(timers.Tick(TimerId::CIA));
    EXPECT_EQ(screen.Text(kMessageLine), "stays");
    EXPECT_EQ(gReg.gMessageCounter, 2);

    MessageLine_Show("next", 8);
    EXPECT_EQ(timers.Interval(TimerId::CIA), 8000);
    timers.Tick(TimerId::CIA);
    EXPECT_EQ(screen.Text(kMessageLine), "next");
    timers.Tick(TimerId::CIA);
    EXPECT_EQ(screen.Text(kMessageLine), "");
}

TEST_F(MessagesTest, TimeOfTheMessageSetsTheTimer) {
    struct Case {
        int seconds;
        bool running;
        int intervalMs;
    } cases[] = {{2, true, 2000}, {32, true, 32000}, {45, true, 45000}, {0, false, 0}, {-3, false, 0}};
    for (const Case& c : cases) {
        // The timer is started first so that a stop caused by MessageLine_Show can be seen.
        timers.Start(TimerId::CIA, 1);
        MessageLine_Show("x", c.seconds);
        EXPECT_EQ(timers.Running(TimerId::CIA), c.running) << c.seconds;
        if (c.running) {
            EXPECT_EQ(timers.Interval(TimerId::CIA), c.intervalMs) << c.seconds;
        }
    }
}

TEST_F(MessagesTest, EmptyTextEmptiesTheLineAndStillCounts) {
    MessageLine_Show("something", 0);
    // Empty text still counts as a message, taking the counter from 1 to 2.
    MessageLine_Show("", 5);
    EXPECT_EQ(screen.Text(kMessageLine), "");
    EXPECT_EQ(gReg.gMessageCounter, 2);
}

TEST_F(MessagesTest, ErrorTextsAreLoggedInEitherLanguage) {
    struct Case {
        std::int16_t language;
        Message message;  // None: use text
        const char* text;
        bool logged;
    } cases[] = {
        {1, Message::ErrorNoResponseFromScale, "", true},    // "Error: No Response from Scale"
        {1, Message::PrinterErrorUnableToPrint, "", false},  // "Printer Error, Unable to Print"
        {2, Message::PrinterErrorUnableToPrint, "", true},   // "Erreur d'Imprimante, Incapable d'Imprimer"
        {1, Message::None, "error: lower case", false},
        {1, Message::None, "Error", false},  // the word alone
        {1, Message::None, "Erreu", false},
        {1, Message::None, "Errors found", true},
        {1, Message::None, " Error: leading blank", false},
    };
    for (const Case& c : cases) {
        // The log is emptied and reopened for each case, so LogTexts sees only that case's events.
        ProgramLog().Close();
        dir.Write("1234567.LOG", "");
        ProgramLog().Open(dir / "1234567.LOG");
        gSettings.gLanguage = c.language;
        std::string text = c.message != Message::None ? Msg(c.message) : c.text;
        MessageLine_Show(text, 5);
        std::vector<std::string> expected;
        if (c.logged) expected.push_back(text);
        EXPECT_EQ(LogTexts(), expected) << text;
    }
}

TEST_F(MessagesTest, EntryBoxFlashesBetweenItsColourAndRed) {
    struct Case {
        const char* setting460;
        std::uint32_t colour;
    } cases[] = {{"0", 0}, {"16711680", 16711680}};
    for (const Case& c : cases) {
        gSettings.gEntryForeColour = c.setting460;
        screen.SetForeColour(kEntryBox, c.colour);
        // The box is disabled first, so the check that follows shows DEA_Show enables it.
        screen.SetEnabled(kEntryBox, false);
        DEA_Show(Msg(Message::SwipeCardAtTerminal));
        EXPECT_EQ(screen.Text(kEntryBox), "Swipe Card at Terminal ...");
        EXPECT_TRUE(screen.Enabled(kEntryBox));
        EXPECT_TRUE(timers.Running(TimerId::DEA));
        EXPECT_EQ(timers.Interval(TimerId::DEA), 500);
        std::vector<std::uint32_t> seen{screen.State(kEntryBox).foreColour};
        for (int i = 0; i < 3; ++i) {
            timers.Tick(TimerId::DEA);
            seen.push_back(screen.State(kEntryBox).foreColour);
        }
        // Every 500 ms tick swaps between the configured colour and 255, starting from the
        // configured colour.
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{c.colour, 255, c.colour, 255})) << c.setting460;

        DEA_Clear();  // while red
        EXPECT_FALSE(timers.Running(TimerId::DEA));
        EXPECT_EQ(screen.Text(kEntryBox), "");
        // Clearing while the box shows 255 stops the flashing and restores the configured colour.
        EXPECT_EQ(screen.State(kEntryBox).foreColour, c.colour);
    }
}

TEST_F(MessagesTest, MessageBoxStaysAloneUntilTheGridReturns) {
    Receipt_Show(TestSale());
    Greeting_Show();
    screen.SetText({Control::Txt_All, 0}, "Vendor 12");
    // The box keeps the text it already had, hides the greeting and the grid, and leaves the area
    // marked as a panel.
    MessageWithNoEnd_Show();
    EXPECT_TRUE(screen.Visible({Control::Txt_All, 0}));
    EXPECT_TRUE(screen.Enabled({Control::Txt_All, 0}));
    EXPECT_EQ(screen.Text({Control::Txt_All, 0}), "Vendor 12");
    EXPECT_FALSE(screen.Visible({Control::Greeting, 0}));
    EXPECT_FALSE(screen.Visible({Control::Rt_Number, 1}));
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);

    // Only the next receipt display hides the box again.
    Receipt_Show(TestSale());
    EXPECT_FALSE(screen.Visible({Control::Txt_All, 0}));
    EXPECT_FALSE(screen.Enabled({Control::Txt_All, 0}));
}

TEST_F(MessagesTest, TimedBoxClosesAfterTwoSecondsAndRestoresTheArea) {
    struct Case {
        RegisterMode mode;
        bool grid;
        bool countPanel;
    } cases[] = {{RegisterMode::Sales, true, false}, {RegisterMode::ChangePrice, false, true}};
    for (const Case& c : cases) {
        TestSale().mode = c.mode;
        TestSale().stockCount = false;
        gReg.gTimedMessage = Msg(Message::NotFound);
        MessageWithTimerToEnd_Show();
        EXPECT_EQ(screen.Text({Control::Txt_Message, 0}), "Not Found");
        EXPECT_TRUE(screen.Visible({Control::Txt_Message, 0}));
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
        // The timed box lasts 2000 ms, independent of the CIA timer.
        EXPECT_EQ(timers.Interval(TimerId::Message), 2000);

        // The checks that follow rely on the tick having fired, so a failure here stops this case.
        ASSERT_TRUE(timers.Tick(TimerId::Message));
        EXPECT_FALSE(timers.Running(TimerId::Message));
        EXPECT_FALSE(screen.Visible({Control::Txt_Message, 0}));
        EXPECT_FALSE(screen.Enabled({Control::Txt_Message, 0}));
        EXPECT_EQ(screen.Visible({Control::Rt_Number, 1}), c.grid) << RegisterMode_Name(c.mode);
        EXPECT_EQ(screen.Visible({Control::Lbl_Phys_Code, 0}), c.countPanel) << RegisterMode_Name(c.mode);
        EXPECT_EQ(TestSale().stockCount, c.countPanel) << RegisterMode_Name(c.mode);
        EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Grid);
    }
}

// The greeting takes its colour from the settings and keeps its caption, and showing it hides both
// message boxes.
TEST_F(MessagesTest, GreetingShowsInTheLineColourWithTheMessageBoxesHidden) {
    gSettings.gGreetingForeColour = 4210752;
    screen.SetCaption({Control::Greeting, 0}, "Welcome to\r\nCorner Store");
    screen.Show({Control::Txt_All, 0}, true);
    screen.Show({Control::Txt_Message, 0}, true);
    screen.Show({Control::Greeting, 0}, false);
    Greeting_Show();
    EXPECT_TRUE(screen.Visible({Control::Greeting, 0}));
    EXPECT_TRUE(screen.Enabled({Control::Greeting, 0}));
    EXPECT_EQ(screen.State({Control::Greeting, 0}).foreColour, 4210752u);
    EXPECT_EQ(screen.Caption({Control::Greeting, 0}), "Welcome to\r\nCorner Store");
    EXPECT_FALSE(screen.Visible({Control::Txt_All, 0}));
    EXPECT_FALSE(screen.Visible({Control::Txt_Message, 0}));
    Greeting_Hide();
    EXPECT_FALSE(screen.Visible({Control::Greeting, 0}));
    EXPECT_FALSE(screen.Enabled({Control::Greeting, 0}));
}

TEST_F(MessagesTest, CustomerTimerPutsTheGreetingBackOnce) {
    timers.Start(TimerId::Customer, 12000);
    // The first tick asks for the greeting once; the timer does not run again, so the second Tick
    // returns false.
    timers.Tick(TimerId::Customer);
    EXPECT_EQ(recording.greetings, 1);
    EXPECT_FALSE(timers.Tick(TimerId::Customer));
    EXPECT_EQ(recording.greetings, 1);
}

TEST_F(MessagesTest, PrintoutWaitsForTheOperatorOnThePromptLine) {
    Receipt_Show(TestSale());
    MessageLine_Show("earlier", 5);
    screen.SetText({Control::Txt_Printer, 0}, "REPORT\r\n");
    Printout_Show();
    EXPECT_EQ(recording.locks, 1);
    EXPECT_TRUE(screen.Visible({Control::Txt_Printer, 0}));
    EXPECT_TRUE(screen.Enabled({Control::Txt_Printer, 0}));
    EXPECT_FALSE(screen.Visible({Control::Rt_Number, 1}));
    EXPECT_EQ(screen.Text(kMessageLine), "Touch or Click Enter Button to Continue");
    EXPECT_FALSE(timers.Running(TimerId::CIA));
    EXPECT_TRUE(gReg.gPromptLineActive);
    EXPECT_EQ(gReg.gPromptLine, 16);
    EXPECT_EQ(gReg.gReceiptAreaContent, ReceiptAreaContent::Panel);
}

}  // namespace
}  // namespace tarvo
