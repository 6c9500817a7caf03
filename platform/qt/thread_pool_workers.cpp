/*
 * Runs jobs on at most threadLimit_ pool threads, which start creates only when the idle ones
 * cannot cover the queue, plus one thread of its own for each long-waiting job. Pool threads loop
 * in serve: they take jobs from queue_ in order and hold each in running_ while it runs, and idle_
 * counts the threads that are waiting. A Job's pause waits on the Job's own condition variable,
 * and interrupt wakes it. Long-wait threads set a flag when they end, so later calls can join
 * them.
 */
#include "platform/qt/thread_pool_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform::qt {
namespace {

// Longer pauses are cut to this (months), which keeps the deadline within the clock.
constexpr double kLongestPause = 1e7;

}  // namespace

class ThreadPoolWorkers::Job final : public WorkerJob {
  public:
    using WorkerJob::run;
    using WorkerJob::WorkerJob;

  protected:
    void sleep(double seconds) override {
        const auto wait = std::chrono::duration<double>(std::min(seconds, kLongestPause));
        std::unique_lock lock(mutex_);
        // The predicate is checked before the first wait, so a job cancelled before it pauses does
        // not wait at all, and a cancel during the wait ends it early.
        woken_.wait_for(lock, wait, [this] { return isCancelled(); });
    }

    void interrupt() override {
        // Taking the lock orders the cancel before the sleeper's next look at it.
        { std::lock_guard lock(mutex_); }
        woken_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
};

struct ThreadPoolWorkers::LongWait {
    std::weak_ptr<Job> job;  // held by its thread while it runs
    // Set by the thread once run returns, so joinEndedLongWaits can join it without blocking.
    std::shared_ptr<std::atomic<bool>> ended;
    std::thread thread;
};

ThreadPoolWorkers::ThreadPoolWorkers(RunLoop& mainLoop, std::size_t threadLimit)
    : mainLoop_(mainLoop), threadLimit_(std::max<std::size_t>(1, threadLimit)) {}

ThreadPoolWorkers::~ThreadPoolWorkers() {
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued and running jobs are copied out, so cancel runs with mutex_ released; queued jobs
        // are then dropped and never run.
        jobs.assign(queue_.begin(), queue_.end());
        jobs.insert(jobs.end(), running_.begin(), running_.end());
        queue_.clear();
    }
    jobQueued_.notify_all();
    for (const auto& job : jobs)
        job->cancel();
    for (const auto& longWait : longWaits_)
        if (const auto job = longWait.job.lock())
            job->cancel();
    // Pool threads leave serve once they see stopping_. Long-wait threads end when their body
    // returns.
    for (auto& thread : threads_)
        thread.join();
    for (auto& longWait : longWaits_)
        longWait.thread.join();
}

std::shared_ptr<WorkerJob> ThreadPoolWorkers::start(WorkerBody body) {
    auto job = std::make_shared<Job>(mainLoop_, std::move(body));
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
    // A new thread only when the idle ones cannot take every waiting job.
    if (queue_.size() > idle_ && threads_.size() < threadLimit_)
        threads_.emplace_back([this] { serve(); });
    else
        jobQueued_.notify_one();
    return job;
}

std::shared_ptr<WorkerJob> ThreadPoolWorkers::startLongWaiting(WorkerBody body) {
    // Reaping here keeps longWaits_ from growing with every finished job.
    joinEndedLongWaits();
    auto job = std::make_shared<Job>(mainLoop_, std::move(body));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job, ended] {
        job->run();
        *ended = true;
    });
    longWaits_.push_back({job, std::move(ended), std::move(thread)});
    return job;
}

void ThreadPoolWorkers::joinEndedLongWaits() {
    std::erase_if(longWaits_, [](LongWait& longWait) {
        if (!*longWait.ended)
            return false;
        longWait.thread.join();
        return true;
    });
}

void ThreadPoolWorkers::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        jobQueued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        // Checked before the queue, so a stopping pool takes no further job.
        if (stopping_)
            return;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        running_.insert(job);
        // Unlocked while the job runs, so start and the other pool threads are not held up.
        lock.unlock();
        job->run();
        lock.lock();
        running_.erase(job);
    }
}

}  // namespace platform::qt
