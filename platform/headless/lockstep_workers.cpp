/*
 * Runs each worker job on its own thread, but passes a baton (jobsTurn_ under mutex_) back and
 * forth with the main thread, so only one side runs at a time. Each turn is a run-loop task. It
 * runs the job until it sleeps or ends. The next turn is then scheduled after the requested pause,
 * or at once if the job is cancelled. Ended jobs are joined and removed.
 */
#include "platform/headless/lockstep_workers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::headless {

class LockstepWorkers::Job final : public WorkerJob {
  public:
    Job(LockstepWorkers& workers, WorkerBody body)
        : WorkerJob(workers.loop_, std::move(body)), workers_(workers) {}

    // Main thread: lets the job run until it pauses or ends; returns whether it ended.
    bool takeTurn() {
        // The thread starts on the first turn. runInTurn then waits for the baton before calling
        // run.
        if (!thread_.joinable())
            thread_ = std::thread([this] { runInTurn(); });
        std::unique_lock lock(mutex_);
        jobsTurn_ = true;
        turnChanged_.notify_all();
        // Blocks the main thread until the job sleeps or ends, since both clear jobsTurn_.
        turnChanged_.wait(lock, [this] { return !jobsTurn_; });
        return ended_;
    }

    void join() { thread_.join(); }
    // The virtual seconds of the pause that ended the last turn.
    double pauseSeconds() const { return pauseSeconds_; }

    // The run-loop task for the job's pending turn, or 0 when none is scheduled.
    TaskId nextTurn = 0;

  protected:
    void sleep(double seconds) override {
        std::unique_lock lock(mutex_);
        pauseSeconds_ = seconds;
        jobsTurn_ = false;
        turnChanged_.notify_all();
        turnChanged_.wait(lock, [this] { return jobsTurn_; });
    }

    void interrupt() override {
        if (nextTurn == 0)
            return;  // ended, or being ended
        workers_.loop_.cancel(nextTurn);
        // Replaces the pending turn with one at delay 0, so a paused job resumes at once.
        workers_.scheduleTurn(std::static_pointer_cast<Job>(shared_from_this()), 0);
    }

  private:
    void runInTurn() {
        {
            std::unique_lock lock(mutex_);
            turnChanged_.wait(lock, [this] { return jobsTurn_; });
        }
        run();
        // Ending hands the baton back like a pause, with ended_ set so the turn reports the end.
        std::lock_guard lock(mutex_);
        ended_ = true;
        jobsTurn_ = false;
        turnChanged_.notify_all();
    }

    LockstepWorkers& workers_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    bool jobsTurn_ = false;
    bool ended_ = false;
    double pauseSeconds_ = 0;
};

LockstepWorkers::~LockstepWorkers() {
    endAll();
}

std::shared_ptr<WorkerJob> LockstepWorkers::start(WorkerBody body) {
    auto job = std::make_shared<Job>(*this, std::move(body));
    jobs_.push_back(job);
    scheduleTurn(job, 0);
    return job;
}

void LockstepWorkers::scheduleTurn(const std::shared_ptr<Job>& job, double delaySeconds) {
    job->nextTurn = loop_.schedule(delaySeconds, [this, job] {
        job->nextTurn = 0;
        takeTurn(job);
    });
}

void LockstepWorkers::takeTurn(const std::shared_ptr<Job>& job) {
    if (job->takeTurn()) {
        job->join();
        std::erase(jobs_, job);
    } else {
        // A cancelled job's requested pause is not waited out.
        scheduleTurn(job, job->isCancelled() ? 0 : job->pauseSeconds());
    }
}

void LockstepWorkers::endAll() {
    // Jobs started while these unwind go into the fresh jobs_ and run normally.
    auto jobs = std::move(jobs_);
    jobs_.clear();
    for (const auto& job : jobs)
        job->cancel();
    for (const auto& job : jobs) {
        loop_.cancel(job->nextTurn);
        job->nextTurn = 0;
        // Its pauses now end at once, so it unwinds within a few turns.
        bool ended = false;
        // Turns are taken directly, outside the run loop, until run returns.
        while (!ended)
            ended = job->takeTurn();
        job->join();
    }
}

}  // namespace platform::headless
