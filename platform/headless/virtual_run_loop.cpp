/*
 * Runs tasks against a clock that only advance moves. Scheduled tasks sit in a map ordered by due
 * time and then id, with a second map from id to due time so cancel can find them. Any thread may
 * post, which only queues under postedMutex_; advance moves posted tasks into the schedule at zero
 * delay before each step.
 */
#include "platform/headless/virtual_run_loop.h"

#include <algorithm>

#include "platform/main_thread.h"

namespace platform::headless {

TaskId VirtualRunLoop::schedule(double delaySeconds, std::function<void()> task) {
    PLATFORM_ASSERT_MAIN_THREAD();
    const TaskId id = nextId_++;
    // A negative delay counts as zero, so no task is ever due before now; equal due times run in
    // id order, which is scheduling order.
    const double due = now_ + std::max(0.0, delaySeconds);
    tasks_.emplace(Key{due, id}, std::move(task));
    dueOf_[id] = due;
    return id;
}

void VirtualRunLoop::cancel(TaskId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = dueOf_.find(id);
    // Ids that already ran, were cancelled or never existed are not in dueOf_, so cancelling them
    // does nothing.
    if (it == dueOf_.end())
        return;
    tasks_.erase(Key{it->second, id});
    dueOf_.erase(it);
}

void VirtualRunLoop::post(std::function<void()> task) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
}

void VirtualRunLoop::discardPending() {
    // Moved out first: destroying a task may destroy objects that cancel other tasks.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    dueOf_.clear();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
}

void VirtualRunLoop::drainPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
    for (auto& task : posted)
        schedule(0, std::move(task));
}

void VirtualRunLoop::advance(double seconds) {
    const double end = now_ + std::max(0.0, seconds);
    for (;;) {
        // Drained on every pass, so tasks posted by a task that just ran still run within this
        // advance.
        drainPosted();
        if (tasks_.empty() || tasks_.begin()->first.due > end)
            break;
        // Taken out before it runs, so the task can schedule or cancel others without finding
        // itself still pending.
        auto node = tasks_.extract(tasks_.begin());
        dueOf_.erase(node.key().id);
        now_ = std::max(now_, node.key().due);
        node.mapped()();
    }
    // The clock ends exactly at the target even when nothing ran: advance(2) from 3 leaves now at
    // 5.
    now_ = end;
}

}  // namespace platform::headless
