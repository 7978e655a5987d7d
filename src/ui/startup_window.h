// frmStartup: the small start-up form with its progress lines, and the view
// through which the start-up sequence (running on a worker thread) drives it.
#pragma once
#include <QLabel>
#include <QWidget>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>

#include "startup/startup_sequence.h"

namespace tarvo::ui {

class StartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupWindow(QWidget* parent = nullptr);
    // Progress line 0..3; the form repaints at once so the text shows while
    // the start-up runs.
    void SetLine(int line, std::string_view cp1252Text);
    QString Line(int line) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLabel*, 4> lines_{};
};

// Shows a message box for the operator under `cp1252Title` (the program's
// name when empty); with TARVO_NONINTERACTIVE set (tests, unattended runs) the
// text goes to standard output instead.
void ShowMessageBox(QWidget* parent, std::string_view cp1252Text, std::string_view cp1252Title = {});
// Every message box text shown so far in this run (read by tests).
QStringList& MessageBoxesShown();

// StartupView for a window living on the GUI thread; every call is carried to
// that thread and waits for it, until the program's `stop` is requested: a
// call waiting for the window then returns at once, and every later call
// does nothing (once the program ends, the window's thread no longer runs
// what was carried to it, so a worker would otherwise wait for it for ever).
class GuiStartupView : public StartupView {
public:
    GuiStartupView(StartupWindow* window, std::stop_token stop) : window_(window), stop_(std::move(stop)) {}
    void ProgressLine(int line, const std::string& text) override;
    void ShowForm() override;
    void MessageBox(const std::string& text) override;

private:
    template <typename F>
    void OnWindowThread(F f);

    StartupWindow* window_;
    std::stop_token stop_;
    std::mutex mutex_;
    std::condition_variable_any done_;
};

}  // namespace tarvo::ui
