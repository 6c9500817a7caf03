#pragma once
// The Qt runtime's workers: a bounded pool of threads, started as jobs need them; jobs
// beyond the bound wait their turn in order. A long-waiting job gets a thread of its own
// instead, outside the bound, so it never holds up the pool's jobs. A pause is a real-time
// wait that a cancel ends at once. Destroying the pool cancels every job, drops those not
// begun and joins the threads, which is quick because cancelled jobs are woken.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/worker.h"

namespace platform::qt {

class ThreadPoolWorkers : public Workers {
  public:
    static constexpr std::size_t kDefaultThreadLimit = 6;

    // `mainLoop` receives the jobs' results; it outlives the pool.
    explicit ThreadPoolWorkers(RunLoop& mainLoop, std::size_t threadLimit = kDefaultThreadLimit);
    ~ThreadPoolWorkers() override;
    ThreadPoolWorkers(const ThreadPoolWorkers&) = delete;
    ThreadPoolWorkers& operator=(const ThreadPoolWorkers&) = delete;

    std::shared_ptr<WorkerJob> start(WorkerBody body) override;
    std::shared_ptr<WorkerJob> startLongWaiting(WorkerBody body) override;

  private:
    class Job;
    struct LongWait;
    void serve();
    void joinEndedLongWaits();

    RunLoop& mainLoop_;
    const std::size_t threadLimit_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable jobQueued_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::unordered_set<std::shared_ptr<Job>> running_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::vector<LongWait> longWaits_;  // main thread only
};

}  // namespace platform::qt
