// The register's background runner on Qt: the work runs on the runner's
// worker thread, and each completion is queued to the GUI thread's event
// loop, so the window keeps repainting while a server is waited for.
#pragma once
#include <QObject>

#include "platform/background_runner.h"

namespace tarvo::ui {

class QtBackgroundRunner : public QObject, public WorkerRunner {
    Q_OBJECT
public:
    // `stop` is the program's, which ends the work of all its runners at once.
    explicit QtBackgroundRunner(std::stop_source stop = std::stop_source(), QObject* parent = nullptr)
        : QObject(parent), WorkerRunner(std::move(stop)) {}
    // Waits for the work in hand (its time-outs bound it); completions still
    // queued are dropped with the object.
    ~QtBackgroundRunner() override { Stop(); }
    // Waits for the work in hand and ends the worker (the program's end):
    // nothing posted afterwards runs. With a bound: false when the worker
    // still runs then.
    using WorkerRunner::Stop;

protected:
    void Deliver(std::function<void()> completion) override;
};

}  // namespace tarvo::ui
