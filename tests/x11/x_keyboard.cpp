#include "x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace tarvo {

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }
}  // namespace

XKeyboard::XKeyboard() {
    display_ = XOpenDisplay(nullptr);
    // The extension's library is there at run time (the X server's tools
    // use it); its header need not be.
    xtest_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtest_) fakeKey_ = reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"));
}

XKeyboard::~XKeyboard() {
    if (display_) XCloseDisplay(D(display_));
    if (xtest_) dlclose(xtest_);
}

void XKeyboard::Type(const std::string& text) {
    if (!Ready()) return;
    for (char c : text) {
        const KeySym sym = c == '\n' ? XK_Return : XStringToKeysym(std::string(1, c).c_str());
        const KeyCode code = XKeysymToKeycode(D(display_), sym);
        if (code == 0) continue;
        fakeKey_(display_, code, True, 0);
        fakeKey_(display_, code, False, 0);
        XSync(D(display_), False);
    }
}

unsigned long XKeyboard::FocusWindow() {
    if (!display_) return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(D(display_), &focus, &revert);
    return focus == None || focus == PointerRoot ? 0 : focus;
}

void XKeyboard::MovePointerTo(int x, int y) {
    if (!display_) return;
    XWarpPointer(D(display_), None, DefaultRootWindow(D(display_)), 0, 0, 0, 0, x, y);
    XSync(D(display_), False);
}

}  // namespace tarvo
