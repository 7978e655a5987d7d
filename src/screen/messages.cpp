/*
 * Drives the register's notices through the screen model and the register's timers.
 * MessageLine_Show writes the message line and counts pending messages in gMessageCounter for the
 * CIA timer to count down. DEA_Show starts the DEA timer that flips the entry box colour until
 * DEA_Clear, and each panel box first hides the rest of the receipt area. Printouts queue in
 * gPrintoutsWaiting and show one at a time.
 */
#include "screen/messages.h"
#include "screen/controls.h"

#include <algorithm>
#include <utility>

#include "config/settings.h"
#include "data/log.h"
#include "kernel/register_context.h"
#include "kernel/register_state.h"
#include "screen/panels.h"
#include "screen/receipt_area.h"

namespace tarvo {

namespace {

constexpr int kFlashMs = 500;
constexpr int kTimedMessageMs = 2000;
// 86,400 seconds x 1000 is 86,400,000 ms, well inside an int, so the multiplication in
// MessageLine_Show cannot overflow.
constexpr int kMaxSeconds = 24 * 60 * 60;  // keeps the interval within an int
constexpr std::uint32_t kRed = 255;

// The texts of errors the log keeps, in both languages.
bool IsErrorText(const std::string& text) {
    // The length test needs at least one character after the five-letter prefix, so a bare "Error"
    // is not logged.
    return text.size() > 5 && (text.compare(0, 5, "Error") == 0 || text.compare(0, 5, "Erreu") == 0);
}

}  // namespace

void MessageTimers_Connect(std::function<void()> closed) {
    Timers& t = *Reg().timers;
    t.SetHandler(TimerId::CIA, CIA_Timer_Timer);
    // The handler stops its own timer, so the timed box closes once per Show; `closed` runs only
    // after the box is hidden.
    t.SetHandler(TimerId::Message, [closed = std::move(closed)] {
        Reg().timers->Stop(TimerId::Message);
        MessageWithTimerToEnd_Hide();
        if (closed) closed();
    });
    t.SetHandler(TimerId::DEA, Tim_DEA_Timer);
    t.SetHandler(TimerId::Customer, Customer_Timer_Timer);
}

void MessageLine_Show(const std::string& text, int seconds) {
    Screen().SetText(kMessageLine, text);
    if (IsErrorText(text)) ProgramLog().Write(1, text);
    // 0 becomes 1, and 1 or more becomes 2 or 3, so a message shown while another is pending lasts
    // an extra tick: from 2 or 3 the first CIA tick sets 1 and the second clears the line.
    gReg.gMessageCounter = gReg.gMessageCounter == 0 ? 1 : gReg.gMessageCounter == 1 ? 2 : 3;
    if (seconds > 0)
        Reg().timers->Start(TimerId::CIA, std::min(seconds, kMaxSeconds) * 1000);
    else
        Reg().timers->Stop(TimerId::CIA);
}

void CIA_Timer_Timer() {
    if (gReg.gMessageCounter == 1) {
        Screen().SetText(kMessageLine, "");
        Reg().timers->Stop(TimerId::CIA);
        gReg.gMessageCounter = 0;
    } else {
        gReg.gMessageCounter = 1;
    }
}

void DEA_Show(const std::string& text) {
    Screen().SetEnabled(kEntryBox, true);
    Screen().SetText(kEntryBox, text);
    Reg().timers->Start(TimerId::DEA, kFlashMs);
}

void Tim_DEA_Timer() {
    const std::uint32_t c = ColourValue(gSettings.gEntryForeColour);
    // Each 500 ms tick compares the box's current colour with the entry colour, so the box
    // alternates between that colour and red.
    Screen().SetForeColour(kEntryBox, Screen().State(kEntryBox).foreColour == c ? kRed : c);
}

void DEA_Clear() {
    Reg().timers->Stop(TimerId::DEA);
    Screen().SetText(kEntryBox, "");
    Screen().SetForeColour(kEntryBox, ColourValue(gSettings.gEntryForeColour));
}

void MessageWithNoEnd_Show() {
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    All_Hide();
    MessageAll_Hide();
    Screen().Show(kMessageBox, true);
}

void MessageWithNoEnd_Hide() { Screen().Show(kMessageBox, false); }

void MessageWithTimerToEnd_Show() {
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    All_Hide();
    MessageAll_Hide();
    Screen().SetText(kTimedBox, gReg.gTimedMessage);
    Screen().Show(kTimedBox, true);
    Reg().timers->Start(TimerId::Message, kTimedMessageMs);
}

void MessageWithTimerToEnd_Hide() { Screen().Show(kTimedBox, false); }

void MessageAll_Hide() {
    Screen().Show(kTimedBox, false);
    Screen().Show(kMessageBox, false);
    Screen().Show(kGreeting, false);
}

void Greeting_Show() {
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    All_Hide();
    MessageAll_Hide();
    Screen().Show(kGreeting, true);
    Screen().SetForeColour(kGreeting, LineColour());
}

void Greeting_Hide() { Screen().Show(kGreeting, false); }

void Customer_Timer_Timer() {
    Reg().timers->Stop(TimerId::Customer);
    Devices().Customer_Greeting();
}

void Printout_Show() {
    SaleEngine().Buttons_Lock();
    gReg.gReceiptAreaContent = ReceiptAreaContent::Panel;
    All_Hide();
    Screen().Show(kPrintout, true);
    // A time of 0 keeps this prompt on the line until the printout is answered; the prompt-line
    // state set next is what Printout_Up tests.
    MessageLine_Show(Msg(Message::TouchOrClickEnterButtonToContinue), 0);
    gReg.gPromptLineActive = true;
    gReg.gPromptLine = kPrintoutQuestion;
}

bool Printout_Up() { return gReg.gPromptLineActive && gReg.gPromptLine == kPrintoutQuestion; }

void Printout_Wait(std::string text, std::vector<TextSpan> wide) {
    gReg.gPrintoutsWaiting.push_back({std::move(text), std::move(wide)});
}

bool Printout_Next() {
    if (gReg.gPrintoutsWaiting.empty()) return false;
    // The front entry is moved out before it is popped; its wide spans are added after SetText has
    // replaced the text.
    RegisterState::WaitingPrintout next = std::move(gReg.gPrintoutsWaiting.front());
    gReg.gPrintoutsWaiting.pop_front();
    Screen().SetText(kPrintout, next.text);
    for (const TextSpan& span : next.wide) Screen().AddWideSpan(kPrintout, span);
    Printout_Show();
    return true;
}

}  // namespace tarvo
