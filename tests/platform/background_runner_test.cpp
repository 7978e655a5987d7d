#include "platform/background_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvo {
namespace {

TEST(BackgroundRunner, WorkRunsOnTheWorkerAndItsCompletionOnlyWhenPumpedOnThePumpingThread) {
    ManualRunner runner;
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> workDone{false};
    std::thread::id workThread, doneThread;
    std::string buffer = "sales of the day";
    std::vector<std::string> log;

    runner.Post(
        [&workThread, &workDone, copy = buffer](std::stop_token) mutable {
            workThread = std::this_thread::get_id();
            copy += " sent";
            workDone = true;
        },
        [&] {
            doneThread = std::this_thread::get_id();
            log.push_back("done");
        });
    EXPECT_EQ(runner.Pending(), 1);
    for (int i = 0; i < 500 && !workDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(workDone);
    EXPECT_TRUE(log.empty());  // nothing reaches the register until it pumps
    EXPECT_EQ(runner.Pending(), 1);

    EXPECT_EQ(runner.WaitAndRun(2000), 1);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    EXPECT_NE(workThread, ui);
    EXPECT_EQ(doneThread, ui);
    EXPECT_EQ(runner.Pending(), 0);
    EXPECT_EQ(buffer, "sales of the day");
}

TEST(BackgroundRunner, WorkRunsOneAtATimeInOrderAndACompletionMayPostAgain) {
    ManualRunner runner;
    std::vector<int> order;  // written by the worker only, read after it is idle
    std::vector<std::string> steps;
    std::atomic<int> running{0}, most{0};
    auto work = [&](int n) {
        return [&, n](std::stop_token) {
            int now = ++running;
            if (now > most) most = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            order.push_back(n);
            --running;
        };
    };
    runner.Post(work(1), [&] { steps.push_back("1"); });
    runner.Post(work(2), [&] {
        steps.push_back("2");
        // The continuation of a step starts the next one.
        RunInBackground<int>(
            runner, [](std::stop_token) { return 42; }, [&](int v) { steps.push_back("then " + std::to_string(v)); });
    });
    runner.Post(work(3), [&] { steps.push_back("3"); });
    ASSERT_TRUE(runner.RunUntilIdle(5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"1", "2", "3", "then 42"}));
}

TEST(BackgroundRunner, ARunnerGoneWithWorkQueuedEndsWithoutRunningCompletions) {
    std::atomic<int> worked{0};
    int completed = 0;
    {
        ManualRunner runner;
        for (int i = 0; i < 3; ++i)
            runner.Post(
                [&](std::stop_token) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ++worked;
                },
                [&] { ++completed; });
    }
    EXPECT_LE(worked, 3);
    EXPECT_EQ(completed, 0);
}

// The program's stop requested while the work waits: the work, handed the
// token as its parameter, sees the stop and gives up, the runner's end
// returns as soon as it has, and its completion never runs (the program
// state it would change is going). Every piece of work is handed the same
// program-wide stop, on a worker runner and on one run in line alike.
TEST(BackgroundRunner, EachWorkIsHandedTheProgramsStopWhichEndsItsWaitAndDropsItsCompletion) {
    std::stop_source program;
    std::atomic<bool> started{false}, sawStop{false};
    int completed = 0;
    auto runner = std::make_unique<ManualRunner>(program);
    runner->Post(
        [&](std::stop_token stop) {
            EXPECT_TRUE(stop.stop_possible());
            started = true;
            // A wait of a minute unless stopped, woken by the stop.
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, stop, std::chrono::minutes(1), [] { return false; });
            sawStop = stop.stop_requested();
        },
        [&] { ++completed; });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto stopping = std::chrono::steady_clock::now();
    program.request_stop();
    runner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(completed, 0);

    // In line (a form without a worker): the caller's stop, handed the same way.
    std::stop_source caller;
    caller.request_stop();
    InlineRunner here(caller.get_token());
    bool handedStopped = false;
    here.Post([&](std::stop_token stop) { handedStopped = stop.stop_requested(); }, [&] { ++completed; });
    EXPECT_TRUE(handedStopped);
    EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace tarvo
