/*
 * Builds the frameless dialog that asks for a terminal number: a frame with its own title strip, a
 * prompt, one entry box and Register and Exit buttons centred in a row beneath. Register hands the
 * typed text to the caller's callback and leaves the dialog open; Exit rejects it. Refocus is for
 * after the callback refuses a number.
 */
#include "ui/terminal_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/register_box.h"

namespace tarvo::ui {

// Drawn as the register's boxes are: its own title strip (a till's bare X
// session has no window manager to draw one), the register's text size, and
// the middle of the screen.
TerminalForm::TerminalForm(std::function<void(const QString&)> onRegister, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmTerminal");
    setWindowTitle("Tarvo Terminal Registration 18.03.14");
    setFont(RegisterTextFont());
    QFrame* frame = AddWindowFrame(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(10);
    QLabel* title = AddTitleStrip(windowTitle(), frame, layout);
    title->setObjectName("formTitle");

    auto* prompt = new QLabel("Enter Your Terminal Number", frame);
    prompt->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(prompt);
    number_ = new QLineEdit(frame);
    number_->setObjectName("numTerminalNumber");
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(number_);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 6, 16, 0);
    buttons->addStretch();
    register_ = new QPushButton("Register", frame);
    register_->setObjectName("btnRegisterTerminalNumber");
    // Default button, so Enter typed in the number box presses Register.
    register_->setDefault(true);
    exit_ = new QPushButton("Exit", frame);
    exit_->setObjectName("btnExit");
    for (QPushButton* b : {register_, exit_}) {
        SizeToTouch(b);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(360);
    // The callback is copied into the lambda. The dialog is neither accepted nor closed here, so
    // whether it goes is up to `onRegister`.
    connect(register_, &QPushButton::clicked, this, [this, onRegister] { onRegister(number_->text()); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

void TerminalForm::showEvent(QShowEvent* event) {
    // Centred on every showing, before the base class handles the event.
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TerminalForm::Refocus() {
    number_->setFocus();
    // With the whole text selected, the next number typed replaces the refused one.
    number_->selectAll();
}

}  // namespace tarvo::ui
