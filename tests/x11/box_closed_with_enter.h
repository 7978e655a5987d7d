// A message box over a register window that the operator closes with Enter
// typed on the X server's keyboard, for the tests on a real X server.
#pragma once
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/startup_window.h"
#include "x_keyboard.h"

namespace tarvo::ui {

// Shows a box over `over` and types Enter once `hasTheKeyboard(box)`; the
// test closes the box after a while if the key does not reach it. True when
// the box had the keyboard.
inline bool BoxClosedWithEnter(QWidget* over, XKeyboard& keyboard, const std::function<bool(QWidget*)>& hasTheKeyboard,
                               int waitMs) {
    qunsetenv("TARVO_NONINTERACTIVE");
    bool boxHadTheKeyboard = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, waitMs)) return;
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        boxHadTheKeyboard = hasTheKeyboard(box);
        if (boxHadTheKeyboard) keyboard.Type("\n");
    });
    QTimer stuck;
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    stuck.start(3 * waitMs);
    ShowMessageBox(over, "Printing Completed");
    stuck.stop();
    qputenv("TARVO_NONINTERACTIVE", "1");
    return boxHadTheKeyboard;
}

}  // namespace tarvo::ui
