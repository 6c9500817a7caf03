#pragma once
// A controller's scope for what it schedules. Destroying the scope cancels every delayed
// perform and timer it started, so nothing calls into a destroyed owner.

#include <functional>
#include <memory>
#include <unordered_set>

#include "platform/run_loop.h"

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

    // Wraps `action` so that it does nothing once the scope is gone; for results that
    // worker threads post back to the main thread.
    std::function<void()> guard(std::function<void()> action) const;

    // Cancels every pending perform and invalidates every timer of this scope.
    void cancelAll();

  private:
    struct State {
        std::unordered_set<TaskId> performs;
        std::unordered_set<std::shared_ptr<Timer>> timers;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform
