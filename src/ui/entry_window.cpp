/*
 * EntryWindow draws an EntryForm as rows of a caption label, an entry box and a help label, with
 * kEntryButtons buttons and a red message label, placed by the form's layout in twips, scaled to
 * the window and centred in it. Entry_Show keeps the form, builds the rows, shows the window and
 * then updates and lays it out. Entry_Update copies texts, colours, visibility and the focus
 * position from the form, and Relayout sets geometry and each control's designed font, which Fit
 * then shrinks to its room. The window filters its own events and its controls' events, so the
 * form sees each key first and hears of clicks and focus changes. Rows and buttons count from 1.
 */
#include "ui/entry_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>
#include <optional>

#include "ui/fonts.h"
#include "ui/key_translation.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"
#include "ui/window_controls.h"

namespace tarvo::ui {
namespace {

// The design size in pixels at scale 1; for example, a form 9000 twips wide is 600 pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kDesignWidth = kEntryFormWidth / kTwipsPerPixel;
constexpr double kDesignHeight = kEntryFormHeight / kTwipsPerPixel;

// The core's lines (carriage return and line feed, or either alone) as Qt's.
QString Lines(const std::string& cp1252) {
    QString s = FromCore(cp1252);
    // CR LF pairs are replaced first; otherwise each pair would become two line breaks.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

// A colour number: blue in the high byte, red in the low.
QColor Colour(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Entry_Update calls this for every row each time, so a colour that is already set leaves the
// palette untouched.
void TextColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    if (p.color(role) == c) return;
    p.setColor(role, c);
    w->setPalette(p);
}

QFont Designed(const char* family, double points, bool bold) {
    QFont f(InstalledFamily(QLatin1String(family)));
    // The size never drops below kSmallestFitPoints, however small the scale.
    f.setPointSizeF(std::max(points, kSmallestFitPoints));
    f.setBold(bold);
    return f;
}

}  // namespace

EntryWindow::EntryWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("FrmNew");
    setWindowTitle("Entry");
    // The window starts at 1.28 × 1.2 of the design size, so Relayout picks scale 1.2 and leaves
    // side margins.
    resize(static_cast<int>(kDesignWidth * 1.28), static_cast<int>(kDesignHeight * 1.2));
    // Keys that reach the window itself also pass through eventFilter to the form.
    installEventFilter(this);
    // Slot 0 is empty because buttons count from 1; button 1 is Button7.
    static const char* kNames[] = {"", "Button7", "Button6", "Button8", "Button9"};
    for (int k = 1; k <= kEntryButtons; ++k) {
        auto* b = Watch(new QPushButton(this), kNames[k], 0);
        // StrongFocus lets Tab and clicks focus a button, so FocusIn reports it to the form as
        // Button_Focus.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, k] {
            // Clicks are dropped until a form is set and loaded.
            if (form_ && form_->IsLoaded()) form_->Button_Click(k);
        });
        buttons_[static_cast<std::size_t>(k)] = b;
    }
    message_ = Watch(new QLabel(this), "Txt_EntryMessage", 0);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    TextColour(message_, QPalette::WindowText, QColor(Qt::red));
    // The message stays hidden until Entry_Update gives it text.
    message_->hide();
}

template <class W>
W* EntryWindow::Watch(W* w, const char* name, int index) {
    // Row controls get a suffix, for example "Col2_3"; index 0 keeps the bare name. The same name
    // goes to objectName and the controlName property.
    const QString n = index > 0 ? QString("%1_%2").arg(name).arg(index) : QString(name);
    w->setObjectName(n);
    w->setProperty("controlName", n);
    w->installEventFilter(this);
    return w;
}

// The order is caption, entry and help for each row, then the buttons in order, then the message.
std::vector<QWidget*> EntryWindow::TextControls() const {
    std::vector<QWidget*> out;
    for (int i = 1; i <= Rows(); ++i) {
        out.push_back(Col1(i));
        out.push_back(Col2(i));
        out.push_back(Col3(i));
    }
    for (int k = 1; k <= kEntryButtons; ++k) out.push_back(Button(k));
    out.push_back(message_);
    return out;
}

// ---- building and laying out ------------------------------------------------------------

void EntryWindow::Build(const EntryForm& form) {
    // Old rows start at slot 1 and are dropped from designed_ and the filter before deleteLater,
    // so a widget that is going keeps no font and sends nothing to the form.
    for (std::size_t i = 1; i < col2_.size(); ++i) {
        for (QWidget* w :
             {static_cast<QWidget*>(col1_[i]), static_cast<QWidget*>(col2_[i]), static_cast<QWidget*>(col3_[i])}) {
            designed_.remove(w);
            w->removeEventFilter(this);
            w->hide();
            w->deleteLater();
        }
    }
    // A single null slot keeps Col1(i) and the other columns indexed by row number.
    col1_.assign(1, nullptr);
    col2_.assign(1, nullptr);
    col3_.assign(1, nullptr);
    fontSize_ = form.FormState().gListFontSize;
    for (int i = 1; i <= form.Rows(); ++i) {
        auto* caption = Watch(new QLabel(this), "Col1", i);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* box = Watch(new QLineEdit(this), "Col2", i);
        box->setFrame(true);
        // A row width of 0 or less still gives a limit of one character.
        box->setMaxLength(std::max(form.Row(i).width, 1));
        // textEdited fires only on the user's edits, so Entry_Update's setText does not feed
        // Row_Changed back to the form.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (form_ && form_->IsLoaded()) form_->Row_Changed(i, ToCore(text));
        });
        auto* help = Watch(new QLabel(this), "Col3", i);
        help->setWordWrap(true);
        help->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        col1_.push_back(caption);
        col2_.push_back(box);
        col3_.push_back(help);
        // Children added to a window that is already shown stay hidden until shown.
        caption->show();
        box->show();
        help->show();
    }
    // Tab order: the entry boxes, then Button7, Button6, Button8, Button9.
    QWidget* previous = nullptr;
    for (int i = 1; i <= form.Rows(); ++i) {
        if (previous) setTabOrder(previous, Col2(i));
        previous = Col2(i);
    }
    for (int k = 1; k <= kEntryButtons; ++k) {
        if (previous) setTabOrder(previous, Button(k));
        previous = Button(k);
    }
}

QRect EntryWindow::Pixels(const FormRect& r) const {
    // The design area is centred and k converts twips to pixels: at scale 1.2, k is 0.08, so 1500
    // twips become 120 pixels. Width and height are taken from the truncated far edges, so rects
    // that share an edge in twips also share it in pixels.
    const double k = scale_ / kTwipsPerPixel;
    const double left = (width() - kDesignWidth * scale_) / 2;
    const double top = (height() - kDesignHeight * scale_) / 2;
    const int x = static_cast<int>(left + r.left * k);
    const int y = static_cast<int>(top + r.top * k);
    return QRect(x, y, static_cast<int>(left + (r.left + r.width) * k) - x,
                 static_cast<int>(top + (r.top + r.height) * k) - y);
}

void EntryWindow::Relayout() {
    // The smaller ratio is used so the whole design fits the window. The 0.1 floor keeps sizes
    // positive when the window is collapsed.
    scale_ = std::max(0.1, std::min(width() / kDesignWidth, height() / kDesignHeight));
    // Only controls placed here get a designed font; with no form, Fit changes nothing.
    designed_.clear();
    if (form_) {
        const EntryFormLayout layout = form_->Entry_Layout();
        // The loop is bounded by both the built rows and the form's rows in case they differ.
        for (int i = 1; i <= Rows() && i <= form_->Rows(); ++i) {
            const EntryRowLayout& l = layout.rows[static_cast<std::size_t>(i)];
            Col1(i)->setGeometry(Pixels(l.caption));
            Col2(i)->setGeometry(Pixels(l.entry).adjusted(2, 2, -2, -2));
            Col3(i)->setGeometry(Pixels(l.help).adjusted(4, 0, 0, 0));
            // Fonts scale with scale_: the list size for the rows, and 13 pt for the buttons and
            // 12 pt for the message at scale 1.
            designed_.insert(Col1(i), Designed("Cambria", fontSize_ * scale_, true));
            designed_.insert(Col2(i), Designed("Cambria", fontSize_ * scale_, true));
            designed_.insert(Col3(i), Designed("Cambria", fontSize_ * scale_, false));
        }
        for (int k = 1; k <= kEntryButtons; ++k) {
            Button(k)->setGeometry(Pixels(layout.buttons[static_cast<std::size_t>(k)]));
            designed_.insert(Button(k), Designed("impact", 13 * scale_, false));
        }
        message_->setGeometry(Pixels(layout.message));
        designed_.insert(message_, Designed("Cambria", 12 * scale_, true));
    }
    for (QWidget* w : TextControls()) Fit(w);
}

void EntryWindow::Fit(QWidget* w) {
    if (!designed_.contains(w)) return;
    const std::optional<TextRoom> room = TextRoomOf(w);
    // When TextRoomOf gives no room, the font stays as it is.
    if (room) w->setFont(FittingFont(designed_.value(w), TextOf(w), *room));
}

void EntryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

// ---- the form to the widgets ------------------------------------------------------------

void EntryWindow::Entry_Show(EntryForm& form) {
    // The form is stored before Build so the slots and the filter see it. Show comes before
    // Entry_Update, whose focus step returns while hidden. Relayout comes last, because new rows
    // are not yet designed and so Fit skips them during the update.
    form_ = &form;
    Build(form);
    SetCloseButton(this, false);
    show();
    Entry_Update(form);
    Relayout();
    raise();
    // Raise and activate bring the window to the front with the keyboard.
    activateWindow();
}

void EntryWindow::Entry_Update(const EntryForm& form) {
    for (int i = 1; i <= Rows() && i <= form.Rows(); ++i) {
        const EntryRow& row = form.Row(i);
        // The colour is a BGR number, with red in the low byte: 0x0000FF gives (255, 0, 0).
        const QColor colour = Colour(row.colour);
        const QString caption = Lines(row.caption), help = Lines(row.help), text = FromCore(row.text);
        if (Col1(i)->text() != caption) Col1(i)->setText(caption);
        if (Col3(i)->text() != help) Col3(i)->setText(help);
        // The text is compared first because setText on a QLineEdit also resets its cursor and
        // selection.
        if (Col2(i)->text() != text) Col2(i)->setText(text);
        TextColour(Col1(i), QPalette::WindowText, colour);
        // Entry boxes draw text in the Text role, labels in WindowText.
        TextColour(Col2(i), QPalette::Text, colour);
        TextColour(Col3(i), QPalette::WindowText, colour);
        Fit(Col1(i));
        Fit(Col2(i));
        Fit(Col3(i));
    }
    for (int k = 1; k <= kEntryButtons; ++k) {
        const QString caption = Lines(form.ButtonCaption(k));
        if (Button(k)->text() != caption) Button(k)->setText(caption);
        Button(k)->setVisible(form.ButtonVisible(k));
        Fit(Button(k));
    }
    const QString message = FromCore(form.Message());
    if (message_->text() != message) message_->setText(message);
    // An empty message hides the label.
    message_->setVisible(!message.isEmpty());
    Fit(message_);

    if (!isVisible() || !form.IsLoaded()) return;
    // Positions 1..rows focus that entry box, and positions past the rows focus a button: with 5
    // rows, p = 7 gives Button(2), which is Button6. Any other value moves no focus.
    const int p = form.Position();
    QWidget* focus = p >= 1 && p <= Rows()                                 ? static_cast<QWidget*>(Col2(p))
                     : p > form.Rows() && p - form.Rows() <= kEntryButtons ? Button(p - form.Rows())
                                                                           : nullptr;
    // Focus is set only when it would change, so no extra FocusIn reports a Row_Focus back to the
    // form.
    if (focus && !focus->hasFocus()) focus->setFocus(Qt::OtherFocusReason);
}

void EntryWindow::Entry_Hide() { hide(); }

// ---- the cashier to the form ------------------------------------------------------------

int EntryWindow::RowOf(const QObject* w) const {
    // The row of a caption, entry or help control, or 0 for any other widget.
    for (int i = 1; i <= Rows(); ++i)
        if (w == Col1(i) || w == Col2(i) || w == Col3(i)) return i;
    return 0;
}

int EntryWindow::ButtonOf(const QObject* w) const {
    for (int k = 1; k <= kEntryButtons; ++k)
        if (w == Button(k)) return k;
    return 0;
}

bool EntryWindow::eventFilter(QObject* watched, QEvent* event) {
    // Until a form is loaded, events pass untouched.
    if (!form_ || !form_->IsLoaded()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The form sees every key before its controls.
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = VirtualKeyCode(key->key(), key->modifiers());
        // Keys with no code, or that the form does not take, go on to the control; a key the form
        // takes is consumed.
        if (code != 0 && form_->Form_KeyDown(code, ShiftState(key->modifiers()))) return true;
        break;
    }
    case QEvent::MouseButtonPress:
        // A press on a row's caption or help label reports that row and is still delivered.
        if (qobject_cast<QLabel*>(watched) && RowOf(watched) > 0) form_->Row_Click(RowOf(watched));
        break;
    case QEvent::FocusIn:
        // Focus entering an entry box reports its row; focus entering a button reports the button.
        if (qobject_cast<QLineEdit*>(watched) && RowOf(watched) > 0)
            form_->Row_Focus(RowOf(watched));
        else if (ButtonOf(watched) > 0)
            form_->Button_Focus(ButtonOf(watched));
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvo::ui
