// What the register's forms ask of their windows: the close box of the
// title bar greyed out or given back, and a window kept above the others or
// put back among them (neither moves nor resizes the window); and the watch
// that keeps the windows as they are once a window manager frames them.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

namespace tarvo::ui {

// Result -1 when `w` is not a window (null, or a child widget), else 0; a
// close box already in the wanted state is left as it is (0 too). While the
// box is greyed every close request is refused: the form leaves by hiding.
int SetCloseButton(QWidget* w, bool enable);
void SetTopMost(QWidget* w, bool on);

// Keeps the register's windows as they are without a window manager once one
// frames them, whenever it starts (a desktop started before the register or
// while it runs). Installed on the application:
// - a window and the frame the manager draws round it both fit the screen:
//   a window of the screen's own size (the register's design, 1024 x 768,
//   in an ordinary window) would have its bottom keys below the screen's
//   edge. A framed window that its frame pushes off the screen's free area
//   is moved and shrunk (the windows lay themselves out at their new size);
//   full-screen and maximised windows are left as they are;
// - the window that had the keyboard has it back once framed: a manager
//   that starts takes the keyboard from the window it frames, and what the
//   cashier types or scans would go nowhere.
// Without a manager (no frame) nothing changes.
class WindowManagerWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Exposed(QWindow* native);

    QPointer<QWindow> keyboard_;  // the window that had the keyboard last
};

}  // namespace tarvo::ui
