#pragma once
// A controller's scope for what it schedules. Destroying the scope cancels every delayed
// perform, timer and worker it started, so nothing calls into a destroyed owner; the
// owner's requests end with them through cancel hooks. Main thread only.

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/run_loop.h"
#include "platform/worker.h"

namespace platform {

// A repeating or one-shot timer (the invalidate-able handle screens keep in a field).
class Timer {
  public:
    bool isValid() const { return valid_; }
    void invalidate();
    double timeInterval() const { return interval_; }

  private:
    friend class Scope;
    Timer(double interval, bool repeats, std::function<void()> action)
        : interval_(interval), repeats_(repeats), action_(std::move(action)) {}
    void arm();

    double interval_;
    bool repeats_;
    std::function<void()> action_;
    bool valid_ = true;
    TaskId pending_ = 0;
};

class Scope {
  public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Runs `action` once after `delaySeconds` (performSelector:withObject:afterDelay:).
    TaskId performAfter(double delaySeconds, std::function<void()> action);
    void cancelPerform(TaskId id);

    // scheduledTimerWithTimeInterval:repeats: on the main run loop.
    std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats,
                                          std::function<void()> action);

    // Runs `body` off the main thread as a worker of this scope (see worker.h).
    WorkerId startWorker(WorkerBody body);
    // The same for a worker that waits most of its life (Workers::startLongWaiting).
    WorkerId startLongWaitingWorker(WorkerBody body);
    // Cancels the worker: its pause ends at once, its wake-ups run, and its results that
    // have not run yet never will. Cancelling an ended or unknown worker does nothing.
    void cancelWorker(WorkerId id);

    // Runs `cancel` at every cancelAll, for work the owner keeps itself (a request slot's
    // request), for as long as the returned hook is kept.
    using CancelHook = std::shared_ptr<const std::function<void()>>;
    [[nodiscard]] CancelHook addCancelHook(std::function<void()> cancel);

    // Cancels every pending perform and worker, invalidates every timer of this scope and
    // runs its cancel hooks.
    void cancelAll();

  private:
    WorkerId keep(std::shared_ptr<WorkerJob> job);
    struct State {
        std::unordered_set<TaskId> performs;
        std::unordered_set<std::shared_ptr<Timer>> timers;
        std::unordered_map<WorkerId, std::shared_ptr<WorkerJob>> workers;
        WorkerId nextWorker = 1;
        std::vector<std::weak_ptr<const std::function<void()>>> cancelHooks;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform
