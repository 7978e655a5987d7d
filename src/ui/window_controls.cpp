#include "ui/window_controls.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tarvo::ui {

namespace {

// Changes one hint of a top-level window and keeps it where it was: a shown
// window is hidden by setWindowFlags and must be shown again.
void SetHint(QWidget* w, Qt::WindowType hint, bool on) {
    if (w->windowFlags().testFlag(hint) == on) return;
    const bool shown = w->isVisible();
    const QRect where = w->geometry();
    w->setWindowFlag(hint, on);
    if (shown) {
        w->setGeometry(where);
        w->show();
    }
}

// Refuses every close request (the window system's close box, Alt+F4, a
// window manager's menu) while the close box is greyed; a form leaves by
// hiding itself.
class CloseGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

constexpr const char* kGuardName = "tarvoCloseGuard";

// `w` and its frame inside the screen's free area, as far as its smallest
// size lets it.
void FitOnScreen(QWidget* w) {
    if (!w->isVisible() || (w->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    const QRect frame = w->frameGeometry();
    const QRect inside = w->geometry();
    if (frame == inside || !w->screen()) return;  // no manager's frame
    const QRect free = w->screen()->availableGeometry();
    if (free.contains(frame)) return;
    const QSize margins = frame.size() - inside.size();
    const QSize size = inside.size().boundedTo(free.size() - margins).expandedTo(w->minimumSize());
    const QSize framed = size + margins;
    const int x = std::clamp(frame.x(), free.left(), std::max(free.left(), free.right() + 1 - framed.width()));
    const int y = std::clamp(frame.y(), free.top(), std::max(free.top(), free.bottom() + 1 - framed.height()));
    if (size != inside.size()) w->resize(size);
    if (w->windowHandle()) w->windowHandle()->setFramePosition(QPoint(x, y));
}

}  // namespace

int SetCloseButton(QWidget* w, bool enable) {
    if (!w || !w->isWindow()) return -1;
    // A window that draws its own title has no close box to grey: asking for
    // one would have a window manager add its title bar over the window's
    // own strip. Only the close requests are refused.
    if (!w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // A close box can only be asked for with the customised hints on.
        if (!w->windowFlags().testFlag(Qt::CustomizeWindowHint)) {
            SetHint(w, Qt::CustomizeWindowHint, true);
            SetHint(w, Qt::WindowTitleHint, true);
            SetHint(w, Qt::WindowSystemMenuHint, true);
            SetHint(w, Qt::WindowMinMaxButtonsHint, true);
            SetHint(w, Qt::WindowCloseButtonHint, true);
        }
        SetHint(w, Qt::WindowCloseButtonHint, enable);
    }
    QObject* guard = w->findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly);
    if (!enable && !guard) {
        guard = new CloseGuard(w);
        guard->setObjectName(kGuardName);
        w->installEventFilter(guard);
    } else if (enable && guard) {
        w->removeEventFilter(guard);
        delete guard;
    }
    return 0;
}

bool WindowManagerWatch::eventFilter(QObject* watched, QEvent* event) {
    // An X server's window managers draw the frames; the test platform
    // (offscreen) only pretends to.
    static const bool xWindowSystem = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!xWindowSystem) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        if (auto* native = qobject_cast<QWindow*>(watched)) keyboard_ = native;
        return false;
    }
    QWidget* w = nullptr;
    if (type == QEvent::Expose) {
        // The window system shows the window: framed by now, when a
        // manager frames it (one started later frames the windows up, and
        // framing need not move them).
        if (auto* native = qobject_cast<QWindow*>(watched)) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == native) w = top;
            Exposed(native);
        }
    } else if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
        w = qobject_cast<QWidget*>(watched);
    }
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType kind = w->windowType();
    if (kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::Desktop) return false;
    // Once the event is through: the window's frame is known by then.
    QTimer::singleShot(0, w, [w = QPointer<QWidget>(w)] {
        if (w) FitOnScreen(w);
    });
    return false;
}

void WindowManagerWatch::Exposed(QWindow* native) {
    // A manager that starts puts each window in a frame: the window system
    // takes it off the screen and shows it again, and the keyboard is gone.
    constexpr const char* kTakenOff = "tarvoTakenOff";
    if (!native->isVisible()) return;
    if (!native->isExposed()) {
        native->setProperty(kTakenOff, true);
        return;
    }
    if (!native->property(kTakenOff).toBool()) return;
    native->setProperty(kTakenOff, false);
    if (native != keyboard_) return;
    // It had the keyboard: it asks the manager for it (the program may not
    // have seen it go) unless another window of the program has it
    // meanwhile. The manager may still be settling its own focus: asked
    // again a moment later.
    for (int ms : {0, 300})
        QTimer::singleShot(ms, native, [native] {
            QWindow* focus = QGuiApplication::focusWindow();
            if ((!focus || focus == native) && native->isVisible()) native->requestActivate();
        });
}

void SetTopMost(QWidget* w, bool on) {
    if (!w || !w->isWindow()) return;
    SetHint(w, Qt::WindowStaysOnTopHint, on);
}

}  // namespace tarvo::ui
