// The two window switches the register's forms ask for: the close box of the
// title bar greyed out or given back, and a window kept above the others or
// put back among them. Neither moves nor resizes the window.
#pragma once
#include <QObject>

class QWidget;

namespace tarvo::ui {

// Result -1 when `w` is not a window (null, or a child widget), else 0; a
// close box already in the wanted state is left as it is (0 too). While the
// box is greyed every close request is refused: the form leaves by hiding.
int SetCloseButton(QWidget* w, bool enable);
void SetTopMost(QWidget* w, bool on);

// Under a window manager a window and the frame the manager draws round it
// must both fit the screen: a window of the screen's own size (the
// register's design, 1024 x 768, in an ordinary window) would have its
// bottom rows and keys below the screen's edge. Installed on the
// application, this moves and shrinks a top-level window that its frame
// pushes off the screen's free area, as it is framed (also by a manager
// started later); the windows lay themselves out at their new size. Without
// a manager (no frame) and for full-screen and maximised windows nothing
// changes.
class KeepOnScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarvo::ui
