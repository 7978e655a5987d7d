#include "ui/startup_window.h"

#include <QFontMetrics>
#include <QFrame>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "ui/qt_text.h"
#include "ui/register_box.h"

namespace tarvo::ui {

// Drawn as the register's boxes are: its own title strip (a till's bare X
// session has no window manager to draw one), the register's text size, and
// the middle of the screen.
StartupWindow::StartupWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("frmStartup");
    setWindowTitle("Tarvo");
    setFont(RegisterTextFont());
    QFrame* frame = AddWindowFrame(this);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 16);
    QLabel* title = AddTitleStrip(windowTitle(), frame, box);
    title->setObjectName("formTitle");
    auto* logo = new QLabel("Tarvo", frame);
    logo->setObjectName("imgLogo");
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 2);
    f.setBold(true);
    logo->setFont(f);
    logo->setContentsMargins(16, 8, 16, 0);
    box->addWidget(logo);
    const int lineWidth = std::max(360, QFontMetrics(font()).averageCharWidth() * 36);
    for (int i = 0; i < 4; ++i) {
        lines_[i] = new QLabel(frame);
        lines_[i]->setObjectName(QString("Lbl_Process_%1").arg(i));
        lines_[i]->setMinimumWidth(lineWidth);
        lines_[i]->setContentsMargins(16, 0, 16, 0);
        box->addWidget(lines_[i]);
    }
}

void StartupWindow::SetLine(int line, std::string_view text) {
    if (line < 0 || line > 3) return;
    lines_[line]->setText(FromCore(text));
    lines_[line]->repaint();
}

void StartupWindow::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QWidget::showEvent(event);
}

QString StartupWindow::Line(int line) const { return (line < 0 || line > 3) ? QString() : lines_[line]->text(); }

QStringList& MessageBoxesShown() {
    static QStringList shown;
    return shown;
}

void ShowMessageBox(QWidget* parent, std::string_view text, std::string_view title) {
    MessageBoxesShown().append(FromCore(text));
    if (qEnvironmentVariableIsSet("TARVO_NONINTERACTIVE")) {
        std::printf("MESSAGE: %s\n", FromCore(text).toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    RegisterBox box(parent, title.empty() ? QStringLiteral("Tarvo") : FromCore(title), FromCore(text),
                    RegisterBox::Kind::Message);
    box.Ask();
}

template <typename F>
void GuiStartupView::OnWindowThread(F f) {
    if (QThread::currentThread() == window_->thread()) {
        if (!stop_.stop_requested()) f();
        return;
    }
    // Not Qt's blocking call: that one waits for the window's thread even
    // once it has stopped taking calls, and the program's end then hangs.
    struct Call {
        bool running = false;  // `f` runs on the window's thread
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    if (stop_.stop_requested()) return;
    // Carried to the window (dropped with it); `f` is used only while this
    // thread waits for it: once the stop is requested nothing more runs.
    QMetaObject::invokeMethod(
        window_,
        [this, call, &f] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_.stop_requested()) return;
                call->running = true;
            }
            f();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                call->running = false;
                call->done = true;
            }
            done_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, stop_, [&] { return call->done; });
    // The stop may come from another thread (an end signal) while `f` runs
    // on the window's: `f` lives on this thread's stack, so its end is
    // waited for (a progress line, or a box the end closes).
    done_.wait(lock, [&] { return !call->running; });
}

void GuiStartupView::ProgressLine(int line, const std::string& text) {
    OnWindowThread([&] { window_->SetLine(line, text); });
}

void GuiStartupView::ShowForm() {
    OnWindowThread([&] { window_->show(); });
}

void GuiStartupView::MessageBox(const std::string& text) {
    OnWindowThread([&] { ShowMessageBox(window_, text); });
}

}  // namespace tarvo::ui
