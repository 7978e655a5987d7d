/*
 * Opens its own connection to the X server named by DISPLAY and loads the XTEST library at run
 * time, taking its fake-key function by name; Ready needs both. Type turns each character into a
 * keysym, then a keycode, and sends a press and a release through that function. FocusWindow reads
 * the input focus, and ProcessHasFocus climbs from that window through its parents until one
 * carries a process id.
 */
#include "x_keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace tarvo {

namespace {
// The connection is kept as void* so the header needs no Xlib; this casts it back.
Display* D(void* d) { return static_cast<Display*>(d); }

// A window gone between two requests is no failure of the caller's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The process id a window carries, -1 when it carries none.
long WindowPid(Display* d, Window w) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // One 32-bit item is asked for; Xlib hands format-32 data back as longs, hence the read
    // through unsigned long.
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    // Xlib may allocate data even when the checks above fail, so it is freed whenever set.
    if (data) XFree(data);
    return pid;
}
}  // namespace

XKeyboard::XKeyboard() {
    display_ = XOpenDisplay(nullptr);
    // The extension's library is there at run time (the X server's tools
    // use it); its header need not be.
    xtest_ = dlopen("libXtst.so.6", RTLD_NOW);
    // Without the library or the symbol, fakeKey_ stays null, Ready is false and Type does
    // nothing.
    if (xtest_) fakeKey_ = reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"));
}

XKeyboard::~XKeyboard() {
    if (display_) XCloseDisplay(D(display_));
    if (xtest_) dlclose(xtest_);
}

void XKeyboard::Type(const std::string& text) {
    if (!Ready()) return;
    for (char c : text) {
        // Enter and Escape are mapped directly; any other character is looked up by its one-letter
        // keysym name, as "a" gives XK_a and "5" gives XK_5.
        const KeySym sym = c == '\n' ? XK_Return : c == '\x1b' ? XK_Escape : XStringToKeysym(std::string(1, c).c_str());
        const KeyCode code = XKeysymToKeycode(D(display_), sym);
        // Keycode 0: no key in the keyboard map makes this keysym, so the character is skipped.
        if (code == 0) continue;
        fakeKey_(display_, code, True, 0);
        fakeKey_(display_, code, False, 0);
        // Each key is handled by the X server before the next is sent.
        XSync(D(display_), False);
    }
}

unsigned long XKeyboard::FocusWindow() {
    if (!display_) return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(D(display_), &focus, &revert);
    // PointerRoot means the focus follows the pointer, with no fixed window, so it counts as none.
    return focus == None || focus == PointerRoot ? 0 : focus;
}

bool XKeyboard::ProcessHasFocus(long pid) {
    const Window focus = FocusWindow();
    if (focus == 0) return false;
    Display* d = D(display_);
    // A window may be destroyed between these requests; its errors are swallowed here instead of
    // going to the default handler.
    auto* previous = XSetErrorHandler(IgnoreError);
    bool ours = false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, focus, &attributes) && attributes.map_state == IsViewable) {
        // From the focus up to the first window that says whose it is.
        Window w = focus;
        for (int depth = 0; depth < 32 && w != None; ++depth) {
            if (const long owner = WindowPid(d, w); owner >= 0) {
                ours = owner == pid;
                break;
            }
            Window root = None, parent = None, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(d, w, &root, &parent, &children, &n)) break;
            if (children) XFree(children);
            // A top-level window without a process id ends the climb with no owner found.
            if (parent == root) break;
            w = parent;
        }
    }
    // Pending errors are flushed while IgnoreError is still installed, before the previous handler
    // returns.
    XSync(d, False);
    XSetErrorHandler(previous);
    return ours;
}

void XKeyboard::MovePointerTo(int x, int y) {
    if (!display_) return;
    XWarpPointer(D(display_), None, DefaultRootWindow(D(display_)), 0, 0, 0, 0, x, y);
    XSync(D(display_), False);
}

}  // namespace tarvo
