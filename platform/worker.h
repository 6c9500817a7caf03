#pragma once
// Workers: blocking or paced work off the main thread, owned by a Scope like its timers
// (Scope::startWorker). A job's body gets a WorkerContext: it pauses through it, checks
// whether it was cancelled, and hands results to the main thread, where they run only
// while the job is not cancelled. Cancelling (or destroying the owner) never waits for the
// job: its state is shared, so a job still unwinding touches nothing of its owner.
//
// Each runtime provides the threads (Environment::workers): the headless runtime runs a
// job in lockstep with the virtual clock, the Qt runtime on a bounded thread pool, and a
// job that spends its life waiting (a long poll) on a thread of its own, beside the pool.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/run_loop.h"

namespace platform {

class WorkerContext;
class WorkerJob;
using WorkerBody = std::function<void(WorkerContext&)>;
using WorkerId = std::uint64_t;

// Keeps a wake-up registered (WorkerContext::onCancel) for as long as it lives.
class WakeUp {
  public:
    WakeUp() = default;
    WakeUp(WakeUp&& other) noexcept;
    WakeUp& operator=(WakeUp&& other) noexcept;
    ~WakeUp();

  private:
    friend class WorkerJob;
    WakeUp(WorkerJob* job, std::uint64_t id) : job_(job), id_(id) {}
    void release();

    WorkerJob* job_ = nullptr;
    std::uint64_t id_ = 0;
};

// What a job's body sees of its job; called from the job's own thread.
class WorkerContext {
  public:
    virtual bool isCancelled() const = 0;
    // Sleeps `seconds` (virtual seconds in the headless runtime). Returns false, at once,
    // when the job is cancelled before or during the pause: the body should then return.
    virtual bool pause(double seconds) = 0;
    // Hands `result` to the main thread; it runs there unless the job is cancelled first.
    virtual void post(std::function<void()> result) = 0;
    // Calls `wake` once when the job is cancelled (at once if it already is), on the
    // cancelling thread, so that a call blocked in a read can be ended, e.g. by shutting
    // its socket down. `wake` runs under the job's lock: it must be short and must not call
    // back into the job. Once the returned handle is gone, `wake` is neither running nor
    // called any more.
    [[nodiscard]] virtual WakeUp onCancel(std::function<void()> wake) = 0;

  protected:
    ~WorkerContext() = default;
};

// One job, shared by its owner, the runtime's thread and its results in flight.
class WorkerJob : public WorkerContext, public std::enable_shared_from_this<WorkerJob> {
  public:
    WorkerJob(RunLoop& mainLoop, WorkerBody body);
    virtual ~WorkerJob();
    WorkerJob(const WorkerJob&) = delete;
    WorkerJob& operator=(const WorkerJob&) = delete;

    bool isCancelled() const final;
    bool pause(double seconds) final;
    void post(std::function<void()> result) final;
    WakeUp onCancel(std::function<void()> wake) final;

    // Main thread. Runs the wake-ups and ends a pause at once; results not yet run never
    // run. Cancelling again does nothing.
    void cancel();

  protected:
    // On the runtime's thread: runs the body, unless the job was cancelled before it began.
    void run();
    // Sleeps for `seconds` or until interrupt(), whichever comes first.
    virtual void sleep(double seconds) = 0;
    // Main thread, once cancelled: ends a sleep at once.
    virtual void interrupt() = 0;

  private:
    friend class WakeUp;
    void endWakeUp(std::uint64_t id);

    RunLoop& mainLoop_;
    WorkerBody body_;
    std::atomic<bool> cancelled_{false};
    std::mutex wakeMutex_;
    std::map<std::uint64_t, std::function<void()>> wakeUps_;
    std::uint64_t nextWakeUp_ = 1;
};

// The runtime's service that runs jobs.
class Workers {
  public:
    virtual ~Workers() = default;
    // Main thread. Runs `body` off the main thread (the headless runtime begins it at the
    // run loop's next turn).
    virtual std::shared_ptr<WorkerJob> start(WorkerBody body) = 0;
    // Main thread. The same for a job that waits most of its life, e.g. a long poll kept
    // for the program's life: it never takes a thread of those bounded for the others, so
    // however long it waits, they never wait for it.
    virtual std::shared_ptr<WorkerJob> startLongWaiting(WorkerBody body) = 0;
};

}  // namespace platform
