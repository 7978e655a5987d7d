#include "ui/register_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "screen/controls.h"
#include "ui/fonts.h"
#include "ui/register_layout.h"

namespace tarvo::ui {

namespace {

// The text size of the register's windows as designed, where no register
// window is up to take it from (the start, the dial-up set-up).
constexpr double kDesignedPoints = 14;
constexpr int kMinimumWidth = 360;

}  // namespace

namespace {

bool TakesFocus(const QWidget* w) {
    if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) ||
        w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen && type != Qt::Desktop;
}

void Activate(QWidget* w) {
    if (!w || !w->isVisible()) return;
    w->raise();
    w->activateWindow();
    // No window manager keeps a stay-on-top window (the Communication Status)
    // above the window raised here: it is raised again.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) top->raise();
}

// The window the focus goes back to when `gone` hides: the window it was
// opened over, else the register, else any other form still up.
QWidget* WindowUnder(const QWidget* gone) {
    for (QWidget* p = gone->parentWidget(); p; p = p->parentWidget())
        if (p->window()->isVisible() && TakesFocus(p->window())) return p->window();
    if (QWidget* reg = RegisterWindowShown()) return reg;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != gone && w->isVisible() && TakesFocus(w)) return w;
    return nullptr;
}

}  // namespace

bool FormFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !TakesFocus(w)) return false;
    if (type == QEvent::Show) {
        // Once shown, when the window system has it: activating an unmapped
        // window is lost. A modal box open meanwhile keeps the focus.
        QTimer::singleShot(0, w, [w] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == w) Activate(w);
        });
    } else if (QApplication::activeWindow() == w || QApplication::activeWindow() == nullptr) {
        QPointer<QWidget> under = WindowUnder(w);
        QTimer::singleShot(0, this, [under] {
            if (under && QApplication::activeWindow() == nullptr) Activate(under);
        });
    }
    return false;
}

QString PathsBreakAtSlashes(const QString& text) {
    static const QChar kWordJoiner(0x2060);
    QString out;
    out.reserve(text.size() + 16);
    bool inPath = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out += c;
        if (c.isSpace()) {
            inPath = false;
            continue;
        }
        const QChar before = i > 0 ? text[i - 1] : QChar(' ');
        const bool starts = c == '/' && (before.isSpace() || before == '(' || before == '"' || before == '\'');
        if (starts) inPath = true;
        const bool next = i + 1 < text.size() && !text[i + 1].isSpace();
        // No break after the path's first "/", nor after a "-" of its names.
        if (inPath && next && (starts || c == '-')) out += kWordJoiner;
    }
    return out;
}

QString BreakWordsWiderThan(const QString& text, const QFont& font, int width) {
    static const QChar kWordJoiner(0x2060);
    static const QChar kZeroWidthSpace(0x200B);
    const QFontMetrics fm(font);
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        if (text[at].isSpace()) {
            out += text[at++];
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(at, end - at);
        if (fm.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (word[i] == kWordJoiner) continue;
                // Not inside a character of two UTF-16 units, nor before a
                // mark that belongs to the letter before it.
                const bool joined = i + 1 < word.size() && (word[i].isHighSurrogate() || word[i + 1].isMark());
                out += word[i];
                if (i + 1 < word.size() && !joined) out += kZeroWidthSpace;
            }
        }
        at = end;
    }
    return out;
}

QWidget* RegisterWindowShown() {
    const QString name = ControlObjectName(kRegisterForm);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

QFont RegisterTextFont() {
    if (QWidget* reg = RegisterWindowShown())
        if (auto* entry = reg->findChild<QWidget*>(ControlObjectName(kEntryBox))) {
            QFont f = entry->font();
            f.setBold(false);
            return f;
        }
    return DesignedFont("Arial", kDesignedPoints);
}

RegisterBox::RegisterBox(QWidget* over, const QString& title, const QString& text, Kind kind)
    : QDialog(over ? over->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint), over_(over), given_(text) {
    setObjectName("registerBox");
    setWindowTitle(title);
    setModal(true);
    const QFont font = RegisterTextFont();
    setFont(font);

    QFrame* frame = AddWindowFrame(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 12);

    title_ = AddTitleStrip(title, frame, layout);
    title_->setObjectName("boxTitle");

    // As wide as the text needs, within the window it stands on.
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    if (QWidget* reg = RegisterWindowShown()) area = reg->geometry();
    const int widest = area.isValid() ? area.width() * 3 / 4 : 800;

    text_ = new QLabel(frame);
    text_->setObjectName("boxText");
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setContentsMargins(16, 12, 16, 8);
    // A word wider than the box at its widest breaks where it must.
    text_->setText(BreakWordsWiderThan(PathsBreakAtSlashes(text), font, widest - 2 * frame->frameWidth() - 32));
    layout->addWidget(text_);

    if (kind == Kind::Input) {
        input_ = new QLineEdit(frame);
        input_->setObjectName("boxInput");
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 16, 8);
        row->addWidget(input_);
        layout->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 0);
    buttons->addStretch();
    ok_ = new QPushButton(kind == Kind::Question ? "Yes" : "OK", frame);
    ok_->setObjectName("boxOk");
    ok_->setDefault(true);
    answer_ = ok_;
    buttons->addWidget(ok_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    if (kind != Kind::Message) {
        no_ = new QPushButton(kind == Kind::Question ? "No" : "Cancel", frame);
        no_->setObjectName("boxNo");
        buttons->addWidget(no_);
        connect(no_, &QPushButton::clicked, this, &QDialog::reject);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    setMinimumWidth(std::min(kMinimumWidth, widest));
    setMaximumWidth(widest);
}

void RegisterBox::Centre() {
    FitToText(this);
    // On the register, else on the screen (a form in the register's place
    // fills it; a small window may stand anywhere without a window manager).
    QRect on;
    QScreen* screen = over_ && over_->screen() ? over_->screen() : QGuiApplication::primaryScreen();
    if (QWidget* reg = RegisterWindowShown())
        on = reg->geometry();
    else if (screen)
        on = screen->geometry();
    if (on.isValid()) move(on.center() - rect().center());
}

void RegisterBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
    if (input_)
        input_->setFocus(Qt::ActiveWindowFocusReason);
    else
        answer_->setFocus(Qt::ActiveWindowFocusReason);
}

void RegisterBox::MakeNoTheDefault() {
    if (!no_) return;
    no_->setDefault(true);
    answer_ = no_;
}

bool RegisterBox::Ask() {
    Centre();
    return exec() == QDialog::Accepted;
}

QFrame* AddWindowFrame(QWidget* window) {
    auto* frame = new QFrame(window);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    return frame;
}

QLabel* AddTitleStrip(const QString& title, QWidget* parent, QBoxLayout* layout) {
    auto* strip = new QLabel(title, parent);
    QFont bold = parent->font();
    bold.setBold(true);
    strip->setFont(bold);
    strip->setAutoFillBackground(true);
    QPalette colours = strip->palette();
    colours.setColor(QPalette::Window, QColor(0, 51, 153));
    colours.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(colours);
    strip->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(strip);
    return strip;
}

void SizeToTouch(QPushButton* button) {
    const QFontMetrics fm(button->font());
    button->setMinimumSize(std::max(fm.horizontalAdvance(button->text()) + 2 * fm.height(), 6 * fm.height()),
                           2 * fm.height());
}

void FitToText(QWidget* window) {
    window->adjustSize();
    // adjustSize() reckons the height of word-wrapped text for the width the
    // window would like, before its maximum width and the screen narrow it:
    // the text then wraps into more lines than it has room for, and the
    // first and last are cut. The height for the width it got.
    const int needed = window->heightForWidth(window->width());
    if (needed > window->height()) window->resize(window->width(), needed);
}

void CentreOnScreen(QWidget* window) {
    FitToText(window);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) window->move(screen->geometry().center() - window->rect().center());
}

}  // namespace tarvo::ui
