/*
 * Keeps the entry box in step with the cashier's typing: EntryBox_Reset empties it and sets its
 * mask for the current question, and keypad presses pass through mNumeric_Click and KeypadText to
 * DEA_AddNumber, which appends the text and decides the mask again on every keystroke.
 */
#include "screen/entry_box.h"
#include "screen/controls.h"

#include <array>

#include "kernel/register_context.h"
#include "kernel/register_state.h"

namespace tarvo {

void EntryBox_Reset() {
    ScreenModel& s = Screen();
    const bool login = gReg.gPromptState == PromptState::Login;
    const bool cardNumber = CardNumber_BeingKeyed();
    s.SetPasswordChar(kEntryBox, login || cardNumber ? '*' : 0);
    // Only the login sets gEntryMasked, so DEA_AddNumber keeps masking later login keystrokes; the
    // card-number case is tested again there on each key.
    gReg.gEntryMasked = login;
    s.SetText(kEntryBox, "");
    s.SetSelStart(kEntryBox, 0);
    s.SetFocus(kEntryBox);
}

void DEA_AddNumber(const std::string& text) {
    ScreenModel& s = Screen();
    s.SetFocus(kEntryBox);
    const std::string now = s.Text(kEntryBox) + text;
    // A card number (the card-number question's answer, a track) is never drawn in clear.
    const bool card = CardNumber_BeingKeyed() || now[0] == '%';
    s.SetPasswordChar(kEntryBox, gReg.gEntryMasked || gReg.gLoggedOut || card ? '*' : 0);
    s.SetText(kEntryBox, now);
    s.SetSelStart(kEntryBox, static_cast<int>(now.size()));
    s.SetFocus(kEntryBox);
}

const std::string& KeypadText(int n) {
    static const std::array<std::string, 13> kTexts{"", "0", "00", ".", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // An n outside 1..12 reads entry 0, the empty text.
    return kTexts[n >= 1 && n <= 12 ? static_cast<std::size_t>(n) : 0];
}

void mNumeric_Click(int n) {
    if (n < 1 || n > 12) return;
    DEA_AddNumber(KeypadText(n));
}

}  // namespace tarvo
