#pragma once
// The run loop over Qt's event loop. Scheduled tasks wait in one queue ordered by due time
// and then by scheduling order, and a single precise timer is armed for the earliest: so
// tasks due at the same moment run in the order they were scheduled, and a cancel is one
// erase, whatever Qt does with timers that expire together.
//
// Posted tasks wait in a queue under a mutex, and an eventfd wakes the event loop for
// them: a hand-over between threads that ThreadSanitizer can follow, which it cannot
// through Qt's own (uninstrumented) event queue.

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/run_loop.h"

namespace platform::qt {

class QtRunLoop : public RunLoop {
  public:
    // On the main thread, with the application object made.
    QtRunLoop();
    ~QtRunLoop() override;
    QtRunLoop(const QtRunLoop&) = delete;
    QtRunLoop& operator=(const QtRunLoop&) = delete;

    double now() const override;
    double absoluteTime() const override;
    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;
    void post(std::function<void()> task) override;

    // Forgets every scheduled task, as the end of the process does.
    void discardPending();

  private:
    struct Key {
        double due;
        TaskId id;
        bool operator<(const Key& other) const {
            return due != other.due ? due < other.due : id < other.id;
        }
    };
    void runDue();
    void arm();
    void runPosted();

    QElapsedTimer clock_;
    QObject context_;  // the timer and the wake-up call into this loop only while it lives
    QTimer timer_;
    TaskId nextId_ = 1;
    std::map<Key, std::function<void()>> tasks_;
    std::map<TaskId, double> dueOf_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    bool wakePending_ = false;  // under postedMutex_
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier_;
};

}  // namespace platform::qt
