// The register's background runner on the Qt event loop.
#include "ui/qt_background_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo::ui {
namespace {

constexpr int kWaitMs = 10000;  // a limit for a loaded machine, not a measure

TEST(QtBackgroundRunner, CompletionsComeBackOnTheGuiThreadInOrderWhileTheLoopRuns) {
    QtBackgroundRunner runner;
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<std::thread::id> workThreads, doneThreads;
    // The worker's records are handed to this thread under a lock the
    // thread sanitizer sees (it cannot see Qt's, which orders them anyway).
    std::mutex workMutex;
    std::vector<int> done;
    for (int i = 1; i <= 3; ++i)
        runner.Post(
            [&workThreads, &workMutex](std::stop_token) {
                std::lock_guard<std::mutex> lock(workMutex);
                workThreads.push_back(std::this_thread::get_id());
            },
            [&, i] {
                doneThreads.push_back(std::this_thread::get_id());
                done.push_back(i);
            });
    EXPECT_TRUE(done.empty());  // never before the event loop runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.Pending() == 0; }, kWaitMs));
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    std::lock_guard<std::mutex> lock(workMutex);
    EXPECT_EQ(workThreads.size(), 3u);
    for (auto id : workThreads) EXPECT_NE(id, gui);
    for (auto id : doneThreads) EXPECT_EQ(id, gui);
}

// A long piece of work's news (a session's every step) reaches the GUI
// thread, each in its turn and before the completion. Under
// scripts/test-threads this is where Qt's hand-over of each queued call
// shows, which its suppressions leave out: nothing of the runner's own.
TEST(QtBackgroundRunner, ManyNotesFromTheWorkReachTheGuiThreadInOrderBeforeItsCompletion) {
    QtBackgroundRunner runner;
    constexpr int kNotes = 2000;
    // What the GUI thread saw; each note carries no more than a session's
    // step news does (a pointer and a number).
    struct Seen {
        std::thread::id gui = std::this_thread::get_id();
        std::vector<int> notes;
        bool wrongThread = false;
    } seen;
    int seenAtCompletion = -1;
    runner.Post(
        [&runner, &seen](std::stop_token) {
            for (int i = 0; i < kNotes; ++i) {
                Seen* into = &seen;
                runner.Notify([into, i] {
                    if (std::this_thread::get_id() != into->gui) into->wrongThread = true;
                    into->notes.push_back(i);
                });
            }
        },
        [&] { seenAtCompletion = static_cast<int>(seen.notes.size()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.Pending() == 0; }, kWaitMs));
    ASSERT_EQ(static_cast<int>(seen.notes.size()), kNotes);
    for (int i = 0; i < kNotes; ++i) ASSERT_EQ(seen.notes[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(seen.wrongThread);
    EXPECT_EQ(seenAtCompletion, kNotes);
}

TEST(QtBackgroundRunner, GoneBeforeItsCompletionRunsDropsIt) {
    bool ran = false;
    {
        QtBackgroundRunner runner;
        std::atomic<bool> worked{false};
        runner.Post([&](std::stop_token) { worked = true; }, [&] { ran = true; });
        while (!worked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// The program's end waits for its workers a bounded time: a step that does
// not heed the stop (here two seconds of sleep) is not waited out, the stop
// says so, and the work's completion never runs; the runner's own end then
// waits for it.
TEST(QtBackgroundRunner, AStopWithABoundDoesNotWaitOutAStepThatIgnoresTheStop) {
    bool ran = false;
    std::atomic<bool> started{false};
    std::stop_token handed;
    QtBackgroundRunner runner;
    runner.Post(
        [&started, &handed](std::stop_token stop) {
            handed = stop;
            started = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
        },
        [&ran] { ran = true; });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_FALSE(runner.Stop(std::chrono::milliseconds(200)));
    const auto took = std::chrono::steady_clock::now() - stopping;
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_TRUE(handed.stop_requested());
    // Ended within its bound the next time.
    EXPECT_TRUE(runner.Stop(std::chrono::seconds(5)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tarvo::ui
