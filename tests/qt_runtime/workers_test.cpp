// Workers on the Qt runtime's thread pool, in real time: paced results in order, a job
// whose owner goes mid-pause, a job blocked in a read woken by its wake-up, the pool's
// bound, long-waiting jobs beside it, and a shutdown that wakes and joins whatever still
// runs.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/scope.h"
#include "tests/qt/event_loop.h"

namespace {

using platform::Scope;
using platform::WakeUp;
using platform::WorkerContext;
using platform::qt::ThreadPoolWorkers;

constexpr std::size_t kThreadLimit = 2;
constexpr double kHour = 3600;  // a pause only a cancel can end within a test's time

// A connected pair of local sockets: a read on `reader` blocks until data, a shutdown or
// the peer's close.
struct SocketPair {
    SocketPair() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        reader = fds[0];
        peer = fds[1];
    }
    ~SocketPair() {
        // The peer first: should a wake-up have failed, the read ends here, not never.
        close(peer);
        close(reader);
    }
    int reader;
    int peer;
};

// A job that blocks reading `socket`, with a wake-up that shuts the socket down.
platform::WorkerBody blockingRead(int socket, std::atomic<bool>& reading,
                                  std::atomic<long>& readResult) {
    return [socket, &reading, &readResult](WorkerContext& job) {
        WakeUp wake = job.onCancel([socket] { shutdown(socket, SHUT_RDWR); });
        char byte;
        reading = true;
        readResult = read(socket, &byte, 1);
    };
}

class QtWorkersTest : public ::testing::Test {
  protected:
    QtWorkersTest() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        platform::setEnvironment(&environment);
    }
    ~QtWorkersTest() override {
        owner.reset();
        workers.reset();
        platform::setEnvironment(nullptr);
    }

    platform::qt::QtRunLoop loop;
    std::unique_ptr<ThreadPoolWorkers> workers =
        std::make_unique<ThreadPoolWorkers>(loop, kThreadLimit);
    platform::Environment environment;
    std::unique_ptr<Scope> owner = std::make_unique<Scope>();
};

TEST_F(QtWorkersTest, PacedJobDeliversItsResultsInOrderAfterItsPauses) {
    constexpr double kInterval = 0.02;
    const double start = loop.now();
    std::vector<std::pair<int, double>> results;  // main thread only
    owner->startWorker([&](WorkerContext& job) {
        for (int i = 1; i <= 4 && job.pause(kInterval); ++i)
            job.post([&, i] { results.emplace_back(i, loop.now() - start); });
    });
    ASSERT_TRUE(qt_testing::runUntil([&] { return results.size() == 4; }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].first, i + 1);
        EXPECT_GE(results[i].second, kInterval * (i + 1));
    }
}

TEST_F(QtWorkersTest, OwnerDestroyedMidPauseWakesTheJobAndDropsItsLaterResults) {
    std::atomic<bool> ended{false};
    std::atomic<bool> pauseCompleted{true};
    bool before = false;
    bool after = false;
    owner->startWorker([&](WorkerContext& job) {
        job.post([&] { before = true; });
        pauseCompleted = job.pause(kHour);
        job.post([&] { after = true; });
        ended = true;
    });
    ASSERT_TRUE(qt_testing::runUntil([&] { return before; }));
    owner.reset();
    ASSERT_TRUE(qt_testing::runUntil([&] { return ended.load(); }));
    EXPECT_FALSE(pauseCompleted);
    qt_testing::runFor(0.05);  // the result posted after the pause would be here by now
    EXPECT_FALSE(after);
}

TEST_F(QtWorkersTest, CancelledJobBlockedInAReadIsWokenByItsWakeUp) {
    SocketPair socket;
    std::atomic<bool> reading{false};
    std::atomic<long> readResult{-2};
    const auto id = owner->startWorker(blockingRead(socket.reader, reading, readResult));
    ASSERT_TRUE(qt_testing::runUntil([&] { return reading.load(); }));
    owner->cancelWorker(id);
    ASSERT_TRUE(qt_testing::runUntil([&] { return readResult != -2; }));
    EXPECT_EQ(readResult, 0);  // the end of a stream shut down, not a byte
}

TEST_F(QtWorkersTest, PoolRunsNoMoreJobsAtOnceThanItsBound) {
    // How many jobs run at once, and the most ever.
    struct Gauge {
        void enter() {
            std::lock_guard lock(mutex);
            most = std::max(most, ++now);
        }
        void leave() {
            std::lock_guard lock(mutex);
            --now;
        }
        std::mutex mutex;
        int now = 0;
        int most = 0;
    } gauge;
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    int finished = 0;
    for (int i = 0; i < 4; ++i) {
        owner->startWorker([&](WorkerContext& job) {
            ++started;
            gauge.enter();
            while (!release && !job.isCancelled())
                job.pause(0.002);
            gauge.leave();
            job.post([&] { ++finished; });
        });
    }
    ASSERT_TRUE(qt_testing::runUntil([&] { return started == int(kThreadLimit); }));
    qt_testing::runFor(0.05);  // a job beyond the bound would have begun by now
    EXPECT_EQ(started, int(kThreadLimit));
    release = true;
    ASSERT_TRUE(qt_testing::runUntil([&] { return finished == 4; }));
    std::lock_guard lock(gauge.mutex);
    EXPECT_EQ(gauge.most, int(kThreadLimit));
}

// Long polls kept for the program's life must not starve the jobs the bound is for: each
// long-waiting job has a thread beside the pool, and a cancel still ends it.
TEST_F(QtWorkersTest, LongWaitingJobsNeverHoldUpThePoolsJobs) {
    constexpr int kLongJobs = int(ThreadPoolWorkers::kDefaultThreadLimit);
    std::atomic<int> waiting{0};
    std::atomic<int> ended{0};
    for (int i = 0; i < kLongJobs; ++i) {
        owner->startLongWaitingWorker([&](WorkerContext& job) {
            ++waiting;
            job.pause(kHour);
            ++ended;
        });
    }
    ASSERT_TRUE(qt_testing::runUntil([&] { return waiting == kLongJobs; }));
    bool pooledJobRan = false;
    owner->startWorker([&](WorkerContext& job) { job.post([&] { pooledJobRan = true; }); });
    EXPECT_TRUE(qt_testing::runUntil([&] { return pooledJobRan; }));
    EXPECT_EQ(ended, 0);
    owner.reset();
    EXPECT_TRUE(qt_testing::runUntil([&] { return ended == kLongJobs; }));
}

TEST_F(QtWorkersTest, ShutdownWakesRunningJobsJoinsThemAndDropsWaitingOnes) {
    SocketPair socket;
    std::atomic<bool> reading{false};
    std::atomic<long> readResult{-2};
    std::atomic<bool> pausing{false};
    std::atomic<bool> pauseCompleted{true};
    std::atomic<bool> waitingJobRan{false};
    owner->startWorker([&](WorkerContext& job) {
        pausing = true;
        pauseCompleted = job.pause(kHour);
    });
    owner->startWorker(blockingRead(socket.reader, reading, readResult));
    owner->startWorker([&](WorkerContext&) { waitingJobRan = true; });
    SocketPair longSocket;
    std::atomic<bool> longReading{false};
    std::atomic<long> longReadResult{-2};
    owner->startLongWaitingWorker(blockingRead(longSocket.reader, longReading, longReadResult));
    ASSERT_TRUE(qt_testing::runUntil([&] { return pausing && reading && longReading; }));
    workers.reset();
    EXPECT_FALSE(pauseCompleted);
    EXPECT_EQ(readResult, 0);
    EXPECT_EQ(longReadResult, 0);
    EXPECT_FALSE(waitingJobRan);
}

}  // namespace
