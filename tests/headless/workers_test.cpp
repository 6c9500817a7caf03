// Workers on the headless runtime: jobs run in lockstep with the virtual clock, their
// results reach the main thread in order, and a cancelled job or one whose owner is gone
// ends at the next turn without delivering anything more.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"

namespace platform::headless {
namespace {

class HeadlessWorkersTest : public ::testing::Test {
  protected:
    // Notes `what` with the virtual time it reached the main thread.
    void note(const std::string& what) {
        char time[16];
        std::snprintf(time, sizeof time, "@%.2f", runtime.runLoop().now());
        events.push_back(what + time);
    }

    // A job that posts `name` and a count every `interval` seconds, `count` times.
    WorkerBody paced(const std::string& name, double interval, int count) {
        return [this, name, interval, count](WorkerContext& job) {
            for (int i = 1; i <= count && job.pause(interval); ++i)
                job.post([this, what = name + std::to_string(i)] { note(what); });
        };
    }
    void startPaced(const std::string& name, double interval, int count) {
        owner->startWorker(paced(name, interval, count));
    }

    HeadlessRuntime runtime;
    std::vector<std::string> events;
    std::unique_ptr<Scope> owner = std::make_unique<Scope>();
};

TEST_F(HeadlessWorkersTest, PacedJobsDeliverInOrderOnTheVirtualClock) {
    startPaced("a", 0.05, 3);
    startPaced("b", 0.03, 3);
    runtime.advance(0.07);
    EXPECT_EQ(events, (std::vector<std::string>{"b1@0.03", "a1@0.05", "b2@0.06"}));
    runtime.advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"b1@0.03", "a1@0.05", "b2@0.06", "b3@0.09",
                                                "a2@0.10", "a3@0.15"}));
    EXPECT_EQ(runtime.workers().activeCount(), 0u);
}

TEST_F(HeadlessWorkersTest, JobRunsOnlyWhileTheRunLoopTurns) {
    // Plain variables: the lockstep keeps the job and this thread apart (TSan checks it).
    int steps = 0;
    owner->startWorker([&steps](WorkerContext& job) {
        while (job.pause(1))
            ++steps;
    });
    EXPECT_EQ(steps, 0);
    runtime.advance(2.5);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(runtime.workers().activeCount(), 1u);
}

TEST_F(HeadlessWorkersTest, OwnerDestroyedMidPauseEndsTheJobAtTheNextTurn) {
    bool pauseCompleted = true;
    bool ended = false;
    owner->startWorker([&, this](WorkerContext& job) {
        job.post([this] { note("before"); });
        pauseCompleted = job.pause(3600);
        job.post([this] { note("after"); });
        ended = true;
    });
    runtime.advance(1);
    owner.reset();
    runtime.advance(0);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(pauseCompleted);
    EXPECT_DOUBLE_EQ(runtime.runLoop().now(), 1);
    runtime.advance(3600);
    EXPECT_EQ(events, std::vector<std::string>{"before@0.00"});
    EXPECT_EQ(runtime.workers().activeCount(), 0u);
}

// The owner goes at the very moment of a result: after the job posted it, before it ran.
TEST_F(HeadlessWorkersTest, ResultInFlightWhenTheOwnerGoesNeverRuns) {
    // Plain variables: the lockstep keeps the job and this thread apart.
    int posted = 0;
    int postedWhenTheOwnerWent = -1;
    owner->startWorker([this, &posted](WorkerContext& job) {
        while (job.pause(0.05)) {
            job.post([this] { note("result"); });
            ++posted;
        }
    });
    runtime.advance(0);  // the job now waits for 0.05, its turn scheduled first
    runtime.runLoop().schedule(0.05, [&] {
        postedWhenTheOwnerWent = posted;
        owner.reset();
    });
    runtime.advance(1);
    EXPECT_EQ(postedWhenTheOwnerWent, 1) << "a result was on its way";
    EXPECT_TRUE(events.empty());
}

TEST_F(HeadlessWorkersTest, ResultOfAnEndedJobStillWaitsForItsOwner) {
    bool ended = false;
    bool endedWhenTheOwnerWent = false;
    owner->startWorker([this, &ended](WorkerContext& job) {
        job.post([this] { note("ended job"); });
        ended = true;
    });
    // Due with the job's first turn but scheduled after it: runs between the job's end and
    // its result, and starts another job of the same owner before dropping the owner.
    runtime.runLoop().schedule(0, [&] {
        endedWhenTheOwnerWent = ended;
        owner->startWorker([](WorkerContext&) {});
        owner.reset();
    });
    runtime.advance(1);
    EXPECT_TRUE(endedWhenTheOwnerWent) << "the job had ended, its result on its way";
    EXPECT_TRUE(events.empty());
}

// Here every job has a thread of its own anyway: a long-waiting one keeps the lockstep.
TEST_F(HeadlessWorkersTest, LongWaitingJobRunsInLockstepLikeAnyOther) {
    owner->startLongWaitingWorker(paced("long", 0.05, 2));
    startPaced("short", 0.03, 1);
    runtime.advance(0.07);
    EXPECT_EQ(events, (std::vector<std::string>{"short1@0.03", "long1@0.05"}));
    owner.reset();
    runtime.advance(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(runtime.workers().activeCount(), 0u);
}

TEST_F(HeadlessWorkersTest, CancelledJobBlockedInAWaitIsWokenThroughItsWakeUp) {
    int wakeUps = 0;
    int releasedWakeUps = 0;
    int lateWakeUps = 0;
    bool blockedWaitEnded = false;
    const WorkerId id = owner->startWorker([&](WorkerContext& job) {
        {
            WakeUp released = job.onCancel([&] { ++releasedWakeUps; });
        }
        WakeUp wake = job.onCancel([&] { ++wakeUps; });
        job.pause(3600);  // stands for a read that only the wake-up can end
        blockedWaitEnded = true;
        WakeUp late = job.onCancel([&] { ++lateWakeUps; });
        job.post([this] { note("after the wait"); });
    });
    runtime.advance(1);
    owner->cancelWorker(id);
    EXPECT_EQ(wakeUps, 1);  // on the cancelling thread, at the cancel
    EXPECT_FALSE(blockedWaitEnded);
    runtime.advance(0);
    EXPECT_TRUE(blockedWaitEnded);
    EXPECT_EQ(wakeUps, 1);
    EXPECT_EQ(releasedWakeUps, 0);
    EXPECT_EQ(lateWakeUps, 1);
    EXPECT_TRUE(events.empty());
    owner->cancelWorker(id);  // ended: nothing happens
}

TEST_F(HeadlessWorkersTest, CancellingOneJobLeavesTheOthersOfItsOwner) {
    const WorkerId first = owner->startWorker([](WorkerContext& job) { job.pause(3600); });
    startPaced("other", 0.05, 1);
    owner->cancelWorker(first);
    runtime.advance(1);
    EXPECT_EQ(events, std::vector<std::string>{"other1@0.05"});
}

TEST_F(HeadlessWorkersTest, RelaunchEndsRunningJobsAndLaterJobsRun) {
    int ticks = 0;
    bool unwound = false;
    owner->startWorker([&](WorkerContext& job) {
        while (job.pause(1))
            ++ticks;
        unwound = true;
    });
    runtime.advance(2.5);
    runtime.relaunch();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(unwound);
    EXPECT_EQ(runtime.workers().activeCount(), 0u);
    startPaced("after relaunch ", 0.5, 1);
    runtime.advance(1);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace platform::headless
