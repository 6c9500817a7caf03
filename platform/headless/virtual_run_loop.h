#pragma once
// The headless run loop: a virtual clock that moves only when told to.

#include <map>
#include <mutex>
#include <vector>

#include "platform/run_loop.h"

namespace platform::headless {

class VirtualRunLoop : public RunLoop {
  public:
    double now() const override { return now_; }
    double absoluteTime() const override { return absoluteEpoch_ + now_; }
    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void post(std::function<void()> task) override;

    // Moves the clock forward by `seconds`, running every task that falls due, in order
    // of due time and then of scheduling (tasks scheduled meanwhile included).
    void advance(double seconds);
    // Runs what is due now (posted tasks and zero-delay performs) without moving the clock.
    void runUntilIdle() { advance(0); }
    std::size_t pendingCount() const { return tasks_.size(); }
    // Forgets every pending and posted task, as the end of the process does; the clock
    // and the task numbering go on, so an old task id never names a new task.
    void discardPending();

    void setAbsoluteEpoch(double seconds) { absoluteEpoch_ = seconds; }

  private:
    void drainPosted();
    struct Key {
        double due;
        TaskId id;
        bool operator<(const Key& other) const {
            return due != other.due ? due < other.due : id < other.id;
        }
    };
    double now_ = 0;
    double absoluteEpoch_ = 820454400;  // 2027-01-01 in absolute-clock seconds
    TaskId nextId_ = 1;
    std::map<Key, std::function<void()>> tasks_;
    std::map<TaskId, double> dueOf_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace platform::headless
