/*
 * Ties delayed tasks, timers, worker jobs and cancel hooks to an owner's lifetime. Each is
 * recorded in a shared State, and cancelAll, which the destructor runs, cancels the tasks,
 * invalidates the timers, cancels the jobs and calls the hooks. A scheduled task holds only a weak
 * pointer to State, so one that fires after its scope is gone does nothing. A Timer re-arms itself
 * on the run loop each time it fires while it repeats.
 */
#include "platform/scope.h"

#include <cassert>

#include "platform/environment.h"
#include "platform/main_thread.h"

namespace platform {

void Timer::arm() {
    pending_ = env().runLoop->schedule(interval_, [this] {
        pending_ = 0;
        if (!valid_)
            return;
        // Re-arming before the action lets the action invalidate the next firing; each period is
        // counted from this firing.
        if (repeats_) {
            arm();
        } else {
            valid_ = false;
        }
        // Copy: the action may invalidate this timer or destroy the scope that owns it.
        auto action = action_;
        action();
    });
}

void Timer::invalidate() {
    valid_ = false;
    if (pending_ != 0)
        env().runLoop->cancel(pending_);
    pending_ = 0;
}

Scope::Scope() : state_(std::make_shared<State>()) {}

Scope::~Scope() {
    cancelAll();
}

TaskId Scope::performAfter(double delaySeconds, std::function<void()> action) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // The task is built before schedule returns its id, so the id is shared and read only when the
    // task runs.
    auto id = std::make_shared<TaskId>(0);
    std::weak_ptr<State> weak = state_;
    *id = env().runLoop->schedule(delaySeconds, [weak, id, action = std::move(action)] {
        auto state = weak.lock();
        // The erase finds nothing once cancelPerform or cancelAll removed the id, so the action is
        // skipped. It also removes the id of a task that ran.
        if (!state || state->performs.erase(*id) == 0)
            return;
        action();
    });
    state_->performs.insert(*id);
    return *id;
}

void Scope::cancelPerform(TaskId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Only ids this scope scheduled are cancelled; any other id does nothing.
    if (state_->performs.erase(id) != 0)
        env().runLoop->cancel(id);
}

std::shared_ptr<Timer> Scope::scheduledTimer(double interval, bool repeats,
                                             std::function<void()> action) {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action)));
    // Finished and invalidated timers are dropped the next time one is made.
    std::erase_if(state_->timers, [](const auto& t) { return !t->isValid(); });
    state_->timers.insert(timer);
    // The set keeps the timer alive, so it fires even if the caller drops the returned pointer.
    timer->arm();
    return timer;
}

namespace {

Workers& runtimeWorkers() {
    Workers* workers = env().workers;
    assert(workers != nullptr && "the runtime provides no workers");
    return *workers;
}

}  // namespace

WorkerId Scope::startWorker(WorkerBody body) {
    PLATFORM_ASSERT_MAIN_THREAD();
    return keep(runtimeWorkers().start(std::move(body)));
}

WorkerId Scope::startLongWaitingWorker(WorkerBody body) {
    PLATFORM_ASSERT_MAIN_THREAD();
    return keep(runtimeWorkers().startLongWaiting(std::move(body)));
}

WorkerId Scope::keep(std::shared_ptr<WorkerJob> job) {
    // Held by this scope alone, a job has ended and has no result waiting on the run loop.
    std::erase_if(state_->workers, [](const auto& entry) { return entry.second.use_count() == 1; });
    // Ids only grow, so an id is never reused within a scope.
    const WorkerId id = state_->nextWorker++;
    state_->workers.emplace(id, std::move(job));
    return id;
}

void Scope::cancelWorker(WorkerId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = state_->workers.find(id);
    if (it == state_->workers.end())
        return;
    // Once erased, the id is unknown and a second cancel does nothing.
    auto job = std::move(it->second);
    state_->workers.erase(it);
    job->cancel();
}

Scope::CancelHook Scope::addCancelHook(std::function<void()> cancel) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // The scope keeps only a weak reference, so a hook stays registered just while the caller
    // holds the returned pointer.
    auto hook = std::make_shared<const std::function<void()>>(std::move(cancel));
    // Hooks whose owners dropped them are forgotten the next time one is added.
    std::erase_if(state_->cancelHooks, [](const auto& kept) { return kept.expired(); });
    state_->cancelHooks.push_back(hook);
    return hook;
}

void Scope::cancelAll() {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Each set is moved out and cleared before cancelling, so what is added meanwhile lands in a
    // fresh set and is left for a later pass. The explicit clear makes the moved-from container
    // empty.
    auto performs = std::move(state_->performs);
    state_->performs.clear();
    for (TaskId id : performs)
        env().runLoop->cancel(id);
    auto timers = std::move(state_->timers);
    state_->timers.clear();
    for (const auto& timer : timers)
        timer->invalidate();
    auto workers = std::move(state_->workers);
    state_->workers.clear();
    for (const auto& [id, job] : workers)
        job->cancel();
    // A copy: a hook may drop itself or add others.
    const auto hooks = state_->cancelHooks;
    // The hooks list itself is kept, so live hooks run again on a later cancelAll.
    for (const auto& kept : hooks)
        if (const auto hook = kept.lock())
            (*hook)();
}

}  // namespace platform
