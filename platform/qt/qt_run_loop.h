#pragma once
// The run loop over Qt's event loop. Scheduled tasks wait in one queue ordered by due time
// and then by scheduling order, and a single precise timer is armed for the earliest: so
// tasks due at the same moment run in the order they were scheduled, and a cancel is one
// erase, whatever Qt does with timers that expire together.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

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

    QElapsedTimer clock_;
    QObject context_;  // posted tasks are queued calls on it; they die with it
    QTimer timer_;
    TaskId nextId_ = 1;
    std::map<Key, std::function<void()>> tasks_;
    std::map<TaskId, double> dueOf_;
};

}  // namespace platform::qt
