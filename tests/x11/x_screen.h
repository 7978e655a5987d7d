// The X server's screen as a person in front of it sees it: the pixels it
// shows (the root window's, what a monitor scans out), where a window's
// inside is on it, and a real window manager started on it.
#pragma once
#include <QImage>
#include <QRect>

#include <sys/types.h>

#include "child_guard.h"

namespace tarvo {

class XScreen {
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Ready() const { return display_ != nullptr; }
    // The screen's rectangle (0, 0, width, height).
    QRect Size();
    // What the screen shows in `area`, which lies on it (screen coordinates).
    QImage Shows(const QRect& area);
    // Where the inside of the top-level window `id` is on the screen (without
    // a window manager's frame); empty when it is not mapped.
    QRect Where(unsigned long id);
    // Where the window `id` stands with the frame a window manager put round
    // it (its title bar and borders); Where(id) when it has none.
    QRect FrameOf(unsigned long id);
    // True when a window manager has put the window `id` in a frame of its own.
    bool Framed(unsigned long id);
    // True when the X server sends the key presses to the window `id`.
    bool HasKeyboard(unsigned long id);
    // True when the window `upper`, in its frame if it has one, is stacked
    // above the window `lower` (in its frame).
    bool StackedAbove(unsigned long upper, unsigned long lower);
    // True while a window manager runs on the screen (it holds WM_S0).
    bool HasWindowManager();

private:
    // The child of the root window that holds `id` (its frame, or itself).
    unsigned long TopLevelOf(unsigned long id);

    void* display_ = nullptr;
};

// openbox started on the tests' X server (DISPLAY), ended by Stop() or at
// the end of the scope.
class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // True once it manages the screen.
    bool Start(XScreen& screen);
    void Stop();

private:
    pid_t pid_ = -1;
    ChildGuard guard_;  // it ends with the test program however that ends
};

}  // namespace tarvo
