// The run loop over Qt's event loop: order of due tasks, cancel, posts from other threads.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_run_loop.h"
#include "tests/qt/event_loop.h"

namespace {

using platform::qt::QtRunLoop;

class QtRunLoopTest : public ::testing::Test {
  protected:
    // Schedules a task that records `name`.
    platform::TaskId record(double delay, std::string name) {
        // The lambda copies `name` and reaches `ran` through `this`, so each task appends to the
        // fixture's vector whenever the loop gets to run it.
        return loop.schedule(delay, [this, name] { ran.push_back(name); });
    }
    void runUntilRan(std::size_t count) {
        // Pumps the Qt event loop until at least `count` tasks have run. A failed assert returns
        // only from this helper, so the calling test's next EXPECT still reports what did run.
        ASSERT_TRUE(qt_testing::runUntil([&] { return ran.size() >= count; }));
    }

    QtRunLoop loop;
    std::vector<std::string> ran;
};

TEST_F(QtRunLoopTest, RunsByDueTimeThenBySchedulingOrder) {
    // The expected order is "now 1", "now 2" (delay 0), then "middle 1", "middle 2" (0.02), then
    // "late" (0.06). Tasks due at the same time keep the order they were scheduled in, whatever
    // their position among the other calls.
    record(0.06, "late");
    record(0.02, "middle 1");
    record(0, "now 1");
    record(0.02, "middle 2");
    record(0, "now 2");
    runUntilRan(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now 1", "now 2", "middle 1", "middle 2", "late"}));
}

TEST_F(QtRunLoopTest, RunsNoTaskBeforeItsDelayHasPassed) {
    const double start = loop.now();
    double ranAt = 0;
    // Both `start` and `ranAt` come from `loop.now()`, so the delay is measured on the loop's own
    // clock. The wait below ends once the task has stored a positive time.
    loop.schedule(0.05, [&] { ranAt = loop.now(); });
    ASSERT_TRUE(qt_testing::runUntil([&] { return ranAt > 0; }));
    EXPECT_GE(ranAt - start, 0.05);
}

TEST_F(QtRunLoopTest, CancelledTaskNeverRuns) {
    const auto cancelledEarly = record(0.01, "cancelled before");
    platform::TaskId cancelledByTask = 0;
    loop.schedule(0.02, [&] {
        ran.push_back("canceller");
        loop.cancel(cancelledByTask);  // due at the same moment, scheduled later
    });
    // The canceller's lambda captures `cancelledByTask` by reference, so it reads this id, which
    // is assigned after the canceller is scheduled and before the loop runs.
    cancelledByTask = record(0.02, "cancelled by a task");
    record(0.05, "last");
    loop.cancel(cancelledEarly);
    loop.cancel(9'999'999);  // unknown: nothing happens
    runUntilRan(2);
    // "cancelled before" was cancelled before the loop ran. The canceller is due at 0.02 with the
    // other 0.02 task, but was scheduled first, so it runs first and cancels that task. "last"
    // then runs at 0.05.
    EXPECT_EQ(ran, (std::vector<std::string>{"canceller", "last"}));
    loop.cancel(cancelledByTask);  // finished or cancelled already: nothing happens
}

TEST_F(QtRunLoopTest, TaskScheduledFromATaskRunsAfterIt) {
    loop.schedule(0, [&] {
        ran.push_back("first");
        // Scheduled with delay 0 while "first" runs. "second" is already queued at that moment, so
        // this task runs after it.
        record(0, "scheduled by first");
    });
    record(0, "second");
    runUntilRan(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "scheduled by first"}));
}

TEST_F(QtRunLoopTest, PostedTasksRunOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            loop.post([&, i] {
                ran.push_back("posted " + std::to_string(i));
                threads.push_back(std::this_thread::get_id());
            });
    });
    // The worker is joined before the loop is pumped, so all three posts are queued before any of
    // them runs. The test therefore checks their order and the thread that runs them, not any
    // overlap.
    worker.join();
    runUntilRan(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted 0", "posted 1", "posted 2"}));
    for (const auto& thread : threads)
        EXPECT_EQ(thread, mainThread);
}

TEST_F(QtRunLoopTest, AbsoluteTimeCountsFrom2001) {
    using namespace std::chrono;
    const double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    // 978'307'200 is the count of Unix seconds at the start of 2001 UTC, as the test's name gives
    // it. The two clocks may differ by up to a second.
    EXPECT_NEAR(loop.absoluteTime(), unix - 978'307'200.0, 1.0);
}

}  // namespace
