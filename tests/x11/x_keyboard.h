// A keyboard and a mouse on the X server the tests run on, through its XTEST
// extension: what it types goes where the X server sends key presses (the
// window with the input focus), as from a real keyboard.
#pragma once
#include <string>

namespace tarvo {

class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool Ready() const { return display_ != nullptr && fakeKey_ != nullptr; }
    // Types digits and letters; "\n" is Enter, "\x1b" Escape.
    void Type(const std::string& text);
    // The window with the input focus; 0 when none has it.
    unsigned long FocusWindow();
    // Does a window of process `pid` have the input focus, shown on the
    // screen? (Its top-level window carries the process id, as Qt and most
    // toolkits set it.) The focus on the root window, or on a window of
    // another program, is not the program's.
    bool ProcessHasFocus(long pid);
    // Puts the pointer at (x, y) of the screen.
    void MovePointerTo(int x, int y);

private:
    void* display_ = nullptr;
    void* xtest_ = nullptr;
    using FakeKey = int (*)(void*, unsigned, int, unsigned long);
    FakeKey fakeKey_ = nullptr;
};

}  // namespace tarvo
