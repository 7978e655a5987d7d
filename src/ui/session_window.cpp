#include "ui/session_window.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/register_box.h"
#include "ui/window_controls.h"

namespace tarvo::ui {

namespace {

// The designed window, in pixels.
constexpr int kWidth = 560;
constexpr int kHeight = 436;
constexpr int kPicture = 16;
constexpr int kPictureStep = 18;
constexpr int kRowStep = 28;
constexpr int kRowHeight = 22;
constexpr double kPoints = 10;

// The four pictures: under way, done, failed, nothing to send.
QPixmap PictureOf(int which) {
    QPixmap pix(kPicture, kPicture);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case 0: {  // an arrow pointing at the row
        QPainterPath path;
        path.moveTo(2, 6);
        path.lineTo(8, 6);
        path.lineTo(8, 2);
        path.lineTo(14, 8);
        path.lineTo(8, 14);
        path.lineTo(8, 10);
        path.lineTo(2, 10);
        path.closeSubpath();
        p.fillPath(path, QColor(0, 70, 200));
        break;
    }
    case 1:  // a check
        p.setPen(QPen(QColor(0, 140, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case 2:  // a cross
        p.setPen(QPen(QColor(210, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    default:  // nothing to send: an empty circle
        p.setPen(QPen(QColor(120, 120, 120), 1.5));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    }
    return pix;
}

// `window` at the size its layout gives it (before its first show it has
// none yet), centred over `over`, and whole on the screen.
void PlaceOver(QWidget* window, QWidget* over) {
    window->adjustSize();
    QScreen* screen = over && over->screen() ? over->screen() : window->screen();
    const QRect free = screen ? screen->geometry() : QRect();
    QPoint at = (over ? over->window()->geometry() : free).center() - window->rect().center();
    if (free.isValid()) {
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - window->width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - window->height())));
    }
    window->move(at);
}

}  // namespace

QtSessionWindow::QtSessionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCommunication");
    setWindowTitle(kSessionCaption);
    setModal(false);
    // Its title is drawn in a strip of its own, as the boxes and forms do: a
    // till's bare X session has no window manager to give it a title bar.
    setWindowFlag(Qt::FramelessWindowHint);
    // A status for the cashier to read: the keyboard stays with the register.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    QFont font = this->font();
    font.setPointSizeF(kPoints);
    setFont(font);

    QFrame* border = AddWindowFrame(this);
    auto* column = new QVBoxLayout(border);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = AddTitleStrip(kSessionCaption, border, column);
    title_->setObjectName("statusTitle");
    // The rows as designed, under the strip.
    auto* body = new QWidget(border);
    body->setFixedSize(kWidth, kHeight);
    column->addWidget(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const QPixmap pictures[4] = {PictureOf(0), PictureOf(1), PictureOf(2), PictureOf(3)};
    const char* pictureNames[4] = {"A", "C", "X", "N"};
    // One row: its picture, then its label. The four pictures share one
    // place: a row shows one of them at most.
    auto makeRow = [&](QWidget* parentWidget, SessionRow row, int x, int y, int labelWidth, const QString& name) {
        Row& r = rows_[Index(row)];
        for (int k = 0; k < 4; ++k) {
            auto* pic = new QLabel(parentWidget);
            pic->setObjectName(name + "_" + pictureNames[k]);
            pic->setPixmap(pictures[k]);
            pic->setGeometry(x, y + (kRowHeight - kPicture) / 2, kPicture, kPicture);
            pic->hide();
            r.pictures[static_cast<std::size_t>(k)] = pic;
        }
        r.label = new QLabel(SessionRow_Caption(row), parentWidget);
        r.label->setObjectName(name);
        r.label->setGeometry(x + kPictureStep + 6, y, labelWidth, kRowHeight);
    };

    makeRow(body, SessionRow::Internet, 16, 14, 440, "Txt(0)");
    makeRow(body, SessionRow::Server, 16, 14 + kRowStep, 440, "Txt(1)");
    third_ = new QLabel(body);
    third_->setObjectName("Txt(2)");
    third_->setGeometry(16 + kPictureStep + 6, 14 + 2 * kRowStep, 440, kRowHeight);

    const int frameTop = 14 + 3 * kRowStep + 6;
    send_ = new QGroupBox(kSendFrameCaption, body);
    send_->setObjectName("Frame2");
    send_->setGeometry(12, frameTop, 262, 30 + 6 * kRowStep);
    receive_ = new QGroupBox(kReceiveFrameCaption, body);
    receive_->setObjectName("Frame1");
    receive_->setGeometry(284, frameTop, 264, 30 + 9 * kRowStep);
    for (int i = 0; i < kSessionRows; ++i) {
        const auto row = static_cast<SessionRow>(i);
        if (row == SessionRow::Internet || row == SessionRow::Server) continue;
        const bool send = SessionRow_IsSend(row);
        const int index = send ? i - static_cast<int>(SessionRow::Sales)
                               : i - static_cast<int>(SessionRow::ProductComplete);
        QGroupBox* frame = send ? send_ : receive_;
        makeRow(frame, row, 8, 24 + index * kRowStep, frame->width() - 8 - (kPictureStep + 6) - 8,
                QString(send ? "S(%1)" : "r(%1)").arg(index));
    }

    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] { hide(); });
    // The session ends the window, not the cashier. It stays above the
    // register: set before it is first shown, so that showing it never
    // makes the window anew.
    SetCloseButton(this, false);
    SetTopMost(this, true);
}

QLabel* QtSessionWindow::Picture(SessionRow row, int which) const {
    if (which < 0 || which > 3) return nullptr;
    return rows_[Index(row)].pictures[static_cast<std::size_t>(which)];
}

std::vector<QWidget*> QtSessionWindow::TextControls() const {
    std::vector<QWidget*> out;
    for (const Row& r : rows_)
        if (r.label) out.push_back(r.label);
    out.push_back(third_);
    return out;
}

// Qt's widgets and timers belong to the window's thread alone: a session
// that reports from another thread is refused, and says so, rather than
// painting under the window's thread.
bool QtSessionWindow::OnOwnThread(const char* call) {
    if (QThread::currentThread() == thread()) return true;
    ++refused_;
    qCritical("frmCommunication: %s from a thread not the window's refused", call);
    return false;
}

void QtSessionWindow::Session_Show(const SessionWindow& window) {
    if (!OnOwnThread("Session_Show")) return;
    pause_.stop();
    Draw(window);
    if (!isVisible()) {
        PlaceOver(this, parentWidget());
        show();
    }
    raise();
}

void QtSessionWindow::Session_Update(const SessionWindow& window) {
    if (!OnOwnThread("Session_Update")) return;
    Draw(window);
    // Without a window manager nothing keeps it above the register, which
    // raises itself as its keys are locked and freed: it is raised again
    // with every step. Painted now: the window's thread is free while the
    // step runs, and the step's news shows before the next one.
    raise();
    repaint();
}

void QtSessionWindow::Session_Hide() {
    if (!OnOwnThread("Session_Hide") || !isVisible()) return;
    pause_.start(pauseMs_);
}

void QtSessionWindow::Draw(const SessionWindow& window) {
    for (int i = 0; i < kSessionRows; ++i) {
        const auto row = static_cast<SessionRow>(i);
        const RowPictures& p = window.Pictures(row);
        const bool on[4] = {p.arrow, p.check, p.cross, p.nothing};
        for (int k = 0; k < 4; ++k)
            rows_[static_cast<std::size_t>(i)].pictures[static_cast<std::size_t>(k)]->setVisible(on[k]);
    }
}

}  // namespace tarvo::ui
