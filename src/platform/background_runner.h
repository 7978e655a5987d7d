// The background seam: a wait on a server or a device never runs on the
// user-interface thread. The work goes to a worker thread with copies of
// what it needs (it touches no program state); its completion then runs on
// the user-interface thread, where the program state is changed. The program
// backs it with Qt's event loop; tests run the completions by hand, as they
// fire the manual timers.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tarvo {

class BackgroundRunner {
public:
    virtual ~BackgroundRunner() = default;
    // Runs `work` on the worker thread (one piece of work at a time, in the
    // order posted), then `done` on the user-interface thread. The work is
    // handed the program's stop, as std::jthread hands its function: what it
    // waits on (a server, a device, a child process, a timer, a name lookup)
    // takes that token and gives up at once when the stop is requested (the
    // program's end). The work's completion then never runs, so what it had
    // under way is settled at the next start as after a crash.
    virtual void Post(std::function<void(std::stop_token)> work, std::function<void()> done) = 0;
    // Called by the work in hand, on the worker thread: `note` runs on the
    // user-interface thread, in the order given and before the work's
    // completion (how far a long piece of work has come, shown meanwhile).
    virtual void Notify(std::function<void()> note) = 0;
    // Pieces of work posted whose completion has not run yet.
    virtual int Pending() const = 0;
};

// Work that gives a result: the result is handed to `done`.
template <class T>
void RunInBackground(BackgroundRunner& runner, std::function<T(std::stop_token)> work, std::function<void(T)> done) {
    auto result = std::make_shared<T>();
    runner.Post([result, work = std::move(work)](std::stop_token stop) { *result = work(std::move(stop)); },
                [result, done = std::move(done)] { done(std::move(*result)); });
}

// Runs each piece of work at once on the calling thread, then its
// completion: a session or a form that has no worker (tests, and a session
// run whole from a worker that already waits for it). `stop` is the stop
// the caller was handed; without one the runner has its own, never
// requested, as a worker runner that is never stopped.
class InlineRunner final : public BackgroundRunner {
public:
    InlineRunner() : stop_(own_.get_token()) {}
    explicit InlineRunner(std::stop_token stop) : stop_(std::move(stop)) {}
    void Post(std::function<void(std::stop_token)> work, std::function<void()> done) override {
        if (work) work(stop_);
        if (done) done();
    }
    void Notify(std::function<void()> note) override { note(); }
    int Pending() const override { return 0; }

private:
    std::stop_source own_;
    std::stop_token stop_;
};

// On `runner`, or at once on this thread when there is none (a form or a
// register set up without a worker: tests).
inline void PostOrRun(BackgroundRunner* runner, std::function<void(std::stop_token)> work, std::function<void()> done) {
    if (runner) {
        runner->Post(std::move(work), std::move(done));
        return;
    }
    InlineRunner here;
    here.Post(std::move(work), std::move(done));
}

// One worker thread and its queue; how a completion reaches the
// user-interface thread is the subclass's.
class WorkerRunner : public BackgroundRunner {
public:
    // `stop` is the program's (one for all its runners); a runner of its own
    // when none is given.
    explicit WorkerRunner(std::stop_source stop = std::stop_source());
    ~WorkerRunner() override;
    WorkerRunner(const WorkerRunner&) = delete;
    WorkerRunner& operator=(const WorkerRunner&) = delete;

    void Post(std::function<void(std::stop_token)> work, std::function<void()> done) override;
    void Notify(std::function<void()> note) override { Deliver(std::move(note)); }
    int Pending() const override { return pending_; }
    // Requests the stop without waiting: the work in hand gives up, no
    // completion runs from here on. Stop() requests it too.
    void RequestStop() { stop_.request_stop(); }

protected:
    // Called on the worker thread: have `completion` run on the
    // user-interface thread.
    virtual void Deliver(std::function<void()> completion) = 0;
    // Requests the stop, waits for the work in hand to end and stops the
    // worker; a subclass calls it first in its destructor, before Deliver
    // goes away. Work not started yet is dropped, and so is the completion of
    // the work in hand.
    void Stop();
    // The same, waiting at most `bound`: false when the worker still runs
    // then (a step that does not heed the stop); it is left running, and
    // the caller must then not destroy the runner (the program ends without
    // it).
    bool Stop(std::chrono::milliseconds bound);

private:
    void Loop();
    void Drop();

    struct Job {
        std::function<void(std::stop_token)> work;
        std::function<void()> done;
    };
    std::stop_source stop_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    bool ended_ = false;  // the worker has left its loop
    std::condition_variable_any endedCv_;
    int pending_ = 0;  // user-interface thread only
    std::thread thread_;
};

// The runner of tests: the work runs on a real worker thread; completions
// wait until the test runs them.
class ManualRunner : public WorkerRunner {
public:
    using WorkerRunner::WorkerRunner;
    ~ManualRunner() override { Stop(); }
    // Runs the completions that have arrived; returns how many ran.
    int RunCompleted();
    // Waits up to `waitMs` for at least one completion, then runs those that
    // have arrived. Returns how many ran.
    int WaitAndRun(int waitMs);
    // Runs completions until nothing is pending or `waitMs` have passed;
    // true when nothing is pending.
    bool RunUntilIdle(int waitMs);

protected:
    void Deliver(std::function<void()> completion) override;

private:
    std::mutex doneMutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> completed_;
};

}  // namespace tarvo
