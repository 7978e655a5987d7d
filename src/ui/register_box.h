// The register's own message box, question and input box: a title strip,
// the text, an input line for an input box, and its buttons, in the
// register's text size, centred on the register (or on the screen when the
// register is not up). It draws its title itself and is placed by the
// program, so it looks the same on a till's bare X session, where no window
// manager gives a window a title bar or a place, as under a desktop.
#pragma once
#include <QBoxLayout>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace tarvo::ui {

class RegisterBox : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Message, Question, Input };
    RegisterBox(QWidget* over, const QString& title, const QString& text, Kind kind);

    QLabel* TitleLabel() const { return title_; }
    QLabel* TextLabel() const { return text_; }      // its text as PathsBreakAtSlashes and BreakWordsWiderThan give it
    const QString& Text() const { return given_; }   // the text as the box was given it
    QLineEdit* InputLine() const { return input_; }  // null but for an input box
    QPushButton* OkButton() const { return ok_; }    // "OK", or "Yes" for a question
    QPushButton* NoButton() const { return no_; }    // "No" or "Cancel"; null for a message

    // A question whose Yes destroys something: No holds the focus and is
    // what Enter answers; Yes takes a touch, or Tab then Enter.
    void MakeNoTheDefault();

    // Shows the box modal, centred, with the keyboard focus, and waits: true
    // for OK or Yes.
    bool Ask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Centre();

    QWidget* over_;
    QString given_;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QLineEdit* input_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* no_ = nullptr;
    QPushButton* answer_ = nullptr;  // the button Enter presses
};

// Without a window manager (a till's bare X session) nothing gives a window
// the keyboard focus: installed on the application, this gives it to every
// form as it opens (its first box already holds the focus within it), and
// when the window that had it goes, to the window under it (the form it
// was opened over, else the register). Windows that must not take the focus
// (Qt::WindowDoesNotAcceptFocus, tool tips, pop-ups) are left alone.
class FormFocus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// `text` as a word-wrapped label shows it: a path (a word that begins with
// "/") breaks only after one of its "/" but the first, where it fits, or
// goes whole to the next line; never after its leading "/" (a line ending
// in a lone "/") nor at a "-" of a name in it, which a reader would take for
// a hyphen of the line's end. Word joiners, which show nothing, hold those
// places together.
QString PathsBreakAtSlashes(const QString& text);

// `text` with a break allowed between any two characters of each word wider
// than `width` at `font` (a dial command's progress bar, a blob): a
// word-wrapped label breaks only between words and would run such a word
// past its right edge, and the window sized for it would cut its lines.
// Zero-width spaces, which show nothing, mark those places; the word
// joiners of a path in such a word go, as it must break somewhere.
QString BreakWordsWiderThan(const QString& text, const QFont& font, int width);

// The register window when it is up; null before it is made.
QWidget* RegisterWindowShown();
// The register's text size: the font of its entry box when the register is
// up, else the designed text font of its windows.
QFont RegisterTextFont();

// The program's own windows (its boxes, the start-up and terminal-number
// forms) are framed by a box filling the window, which holds what they show;
// they draw their title themselves, in this strip at the top of `layout`.
QFrame* AddWindowFrame(QWidget* window);
QLabel* AddTitleStrip(const QString& title, QWidget* parent, QBoxLayout* layout);
// A key of those windows, big enough to touch at the register's text size.
void SizeToTouch(QPushButton* button);
// `window` sized to what it holds, as tall as its word-wrapped texts need
// at the width it gets.
void FitToText(QWidget* window);
// `window` sized to what it holds and placed in the middle of its screen.
void CentreOnScreen(QWidget* window);

}  // namespace tarvo::ui
