#include "platform/qt/qt_run_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/main_thread.h"

namespace platform::qt {

QtRunLoop::QtRunLoop() {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { runDue(); });
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd for the run loop");
    wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
    QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, &context_,
                     [this] { runPosted(); });
}

QtRunLoop::~QtRunLoop() {
    discardPending();
    wakeNotifier_.reset();
    close(wakeFd_);
}

void QtRunLoop::discardPending() {
    timer_.stop();
    // Moved out first: destroying a task may destroy objects that cancel other tasks.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    dueOf_.clear();
}

double QtRunLoop::now() const {
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

double QtRunLoop::absoluteTime() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - kUnixTimeOf2001;
}

TaskId QtRunLoop::schedule(double delaySeconds, std::function<void()> task) {
    PLATFORM_ASSERT_MAIN_THREAD();
    const TaskId id = nextId_++;
    const double due = now() + std::max(0.0, delaySeconds);
    tasks_.emplace(Key{due, id}, std::move(task));
    dueOf_[id] = due;
    arm();
    return id;
}

void QtRunLoop::cancel(TaskId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = dueOf_.find(id);
    if (it == dueOf_.end())
        return;
    auto node = tasks_.extract(Key{it->second, id});
    dueOf_.erase(it);
    arm();
    // The task is destroyed last, when the queue is consistent again.
}

void QtRunLoop::post(std::function<void()> task) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
    // One wake-up for however many tasks arrive before the main thread takes them.
    if (!wakePending_) {
        wakePending_ = true;
        eventfd_write(wakeFd_, 1);
    }
}

void QtRunLoop::runPosted() {
    eventfd_t ignored;
    eventfd_read(wakeFd_, &ignored);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(postedMutex_);
        tasks.swap(posted_);
        wakePending_ = false;
    }
    // Tasks posted meanwhile wait for the next wake-up, after Qt's own events.
    for (auto& task : tasks)
        task();
}

void QtRunLoop::runDue() {
    // A task scheduled during this pass waits for the next one, so that a task that keeps
    // rescheduling itself at once cannot starve Qt's own events.
    const TaskId firstOfNextPass = nextId_;
    while (!tasks_.empty()) {
        const Key first = tasks_.begin()->first;
        if (first.due > now() || first.id >= firstOfNextPass)
            break;
        auto node = tasks_.extract(tasks_.begin());
        dueOf_.erase(first.id);
        // May run a nested event loop that comes back here; the queue is consistent.
        node.mapped()();
    }
    arm();
}

void QtRunLoop::arm() {
    if (tasks_.empty()) {
        timer_.stop();
        return;
    }
    const double wait = std::ceil(std::max(0.0, tasks_.begin()->first.due - now()) * 1000.0);
    // A delay beyond a timer's range (weeks) is re-armed when the timer fires.
    timer_.start(static_cast<int>(std::min(wait, double{std::numeric_limits<int>::max()})));
}

}  // namespace platform::qt
