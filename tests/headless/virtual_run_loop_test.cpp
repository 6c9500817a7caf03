// The virtual run loop: order of tasks, tasks scheduled while it runs, cancellation,
// posted tasks, and the relaunch's discard.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/headless/virtual_run_loop.h"

namespace platform::headless {
namespace {

class VirtualRunLoopTest : public ::testing::Test {
  protected:
    std::function<void()> note(std::string name) {
        return
            [this, name] { ran.push_back(name + "@" + std::to_string(loop.now()).substr(0, 4)); };
    }

    VirtualRunLoop loop;
    std::vector<std::string> ran;
};

TEST_F(VirtualRunLoopTest, RunsByDueTimeThenBySchedulingOrder) {
    loop.schedule(2, note("c"));
    loop.schedule(1, note("a"));
    loop.schedule(1, note("b"));
    loop.schedule(-5, note("now"));  // a negative delay means now
    loop.advance(1.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now@0.00", "a@1.00", "b@1.00"}));
    EXPECT_DOUBLE_EQ(loop.now(), 1.5);
    loop.advance(0.5);
    EXPECT_EQ(ran.back(), "c@2.00");
}

TEST_F(VirtualRunLoopTest, TasksScheduledWhileRunningRunInTheSameAdvanceWhenDue) {
    loop.schedule(1, [this] {
        note("first")();
        loop.schedule(0, note("zero-delay"));
        loop.schedule(0.5, note("later"));
        loop.schedule(5, note("too-late"));
    });
    loop.schedule(1, note("second"));
    loop.advance(2);
    // The zero-delay task comes after the one already due at the same moment.
    EXPECT_EQ(ran, (std::vector<std::string>{"first@1.00", "second@1.00", "zero-delay@1.00",
                                             "later@1.50"}));
    EXPECT_EQ(loop.pendingCount(), 1u);
}

TEST_F(VirtualRunLoopTest, CancelledTasksNeverRun) {
    const TaskId cancelled = loop.schedule(1, note("cancelled"));
    const TaskId done = loop.schedule(0.5, [this, cancelled] {
        note("canceller")();
        loop.cancel(cancelled);
    });
    loop.advance(2);
    loop.cancel(done);   // finished: nothing happens
    loop.cancel(12345);  // unknown: nothing happens
    EXPECT_EQ(ran, std::vector<std::string>{"canceller@0.50"});
}

TEST_F(VirtualRunLoopTest, PostedTasksFromOtherThreadsRunOnAdvance) {
    std::thread worker([this] { loop.post(note("posted")); });
    worker.join();
    EXPECT_TRUE(ran.empty());
    loop.runUntilIdle();
    EXPECT_EQ(ran, std::vector<std::string>{"posted@0.00"});
}

TEST_F(VirtualRunLoopTest, DiscardDropsEverythingButKeepsTheClockAndIds) {
    loop.advance(10);
    const TaskId old = loop.schedule(1, note("old"));
    loop.post(note("posted"));
    loop.discardPending();
    const TaskId fresh = loop.schedule(1, note("fresh"));
    EXPECT_GT(fresh, old);
    loop.cancel(old);  // a stale id must not cancel the new task
    loop.advance(1);
    EXPECT_EQ(ran, std::vector<std::string>{"fresh@11.0"});
}

}  // namespace
}  // namespace platform::headless
