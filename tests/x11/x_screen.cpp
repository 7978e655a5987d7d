/*
 * Answers, over its own X connection, what the root window shows and where windows stand on it:
 * its size, its pixels, a window's inside and frame, and whether a window is framed, focused or
 * stacked over another. FrameOf and StackedAbove go through TopLevelOf, which climbs parents up to
 * the root's child. WindowManager spawns openbox with its output silenced, hands its pid to a
 * ChildGuard and polls XScreen::HasWindowManager until the WM_S0 selection has an owner; Stop
 * sends SIGTERM, reaps the process and releases the guard.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so openbox inherits DISPLAY and reaches the same X server.
extern char** environ;

namespace tarvo {

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }
}  // namespace

XScreen::XScreen() { display_ = XOpenDisplay(nullptr); }

XScreen::~XScreen() {
    if (display_) XCloseDisplay(D(display_));
}

QRect XScreen::Size() {
    if (!display_) return {};
    const int screen = DefaultScreen(D(display_));
    return {0, 0, DisplayWidth(D(display_), screen), DisplayHeight(D(display_), screen)};
}

QImage XScreen::Shows(const QRect& area) {
    if (!display_ || area.isEmpty()) return {};
    XImage* image = XGetImage(D(display_), DefaultRootWindow(D(display_)), area.x(), area.y(),
                              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                              ZPixmap);
    if (!image) return {};
    QImage out(area.size(), QImage::Format_RGB32);
    // The pixel's colour through the visual's masks (the screen is true colour).
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // A visual without this channel gives 0 for it.
        if (mask == 0) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        // The field is scaled to 0..255: mask 0xF800 gives shift 11 and top 31, so value 31
        // becomes 255 and 16 becomes 131; a mask of 0xFF0000 leaves the value as it is.
        const unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
        return static_cast<int>(value * 255 / top);
    };
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.setPixel(x, y,
                         qRgb(channel(p, image->red_mask), channel(p, image->green_mask),
                              channel(p, image->blue_mask)));
        }
    // Frees the image and its pixel data.
    XDestroyImage(image);
    return out;
}

QRect XScreen::Where(unsigned long id) {
    if (!display_ || !id) return {};
    XWindowAttributes a;
    if (!XGetWindowAttributes(D(display_), id, &a) || a.map_state != IsViewable) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The window's own origin mapped into root coordinates is the inside's top-left corner,
    // whatever frames lie between; the width and height exclude its border.
    XTranslateCoordinates(D(display_), id, DefaultRootWindow(D(display_)), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

QRect XScreen::FrameOf(unsigned long id) {
    if (!display_ || !id) return {};
    const Window top = TopLevelOf(id);
    if (!top) return {};
    XWindowAttributes a;
    if (!XGetWindowAttributes(D(display_), top, &a) || a.map_state != IsViewable) return {};
    // The top-level's x and y are relative to the root and mark the outer corner of its border, so
    // the border is added on each side: 800x600 with border 1 gives 802x602.
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

bool XScreen::Framed(unsigned long id) {
    if (!display_ || !id) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(D(display_), id, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    // A parent other than the root means the window was reparented into a frame; the root itself
    // has parent 0.
    return parent != 0 && parent != root;
}

bool XScreen::HasKeyboard(unsigned long id) {
    if (!display_ || !id) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(D(display_), &focus, &revert);
    // Only an exact match counts; focus on a child window or PointerRoot gives false.
    return focus == id;
}

unsigned long XScreen::TopLevelOf(unsigned long id) {
    Window w = id;
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(D(display_), w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // Parent 0 covers the root itself, returned unchanged. Callers check display_ before
        // calling.
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

bool XScreen::StackedAbove(unsigned long upper, unsigned long lower) {
    if (!display_) return false;
    const Window up = TopLevelOf(upper), low = TopLevelOf(lower);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!up || !low || !XQueryTree(D(display_), DefaultRootWindow(D(display_)), &root, &parent, &children, &count))
        return false;
    // Bottom first: the later of the two is drawn over the other.
    int upAt = -1, lowAt = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == up) upAt = static_cast<int>(i);
        if (children[i] == low) lowAt = static_cast<int>(i);
    }
    if (children) XFree(children);
    // A window missing from the root's children, or the same window passed twice, gives false.
    return upAt >= 0 && lowAt >= 0 && upAt > lowAt;
}

bool XScreen::HasWindowManager() {
    if (!display_) return false;
    // A window manager owns this selection for screen 0 while it runs.
    const Atom selection = XInternAtom(D(display_), "WM_S0", False);
    return XGetSelectionOwner(D(display_), selection) != None;
}

bool WindowManager::Start(XScreen& screen) {
    // A second Start first ends the openbox a first one began.
    Stop();
    const char* argv[] = {"openbox", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "openbox", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    guard_.Watch(pid_);
    // On a loaded machine openbox takes seconds to claim the screen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        if (screen.HasWindowManager()) return true;
        // WNOHANG only checks; if openbox has exited it is reaped here, so Stop will not wait for
        // it.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not start
            pid_ = -1;
            guard_.Release();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the timeout pid_ stays set, so Stop or the destructor still ends openbox.
    return false;
}

void WindowManager::Stop() {
    // pid_ is -1 whenever no openbox is running.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    guard_.Release();
}

}  // namespace tarvo
