#include "platform/scope.h"

#include "platform/environment.h"

namespace platform {

void Timer::arm() {
    pending_ = env().runLoop->schedule(interval_, [this] {
        pending_ = 0;
        if (!valid_)
            return;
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
    auto id = std::make_shared<TaskId>(0);
    std::weak_ptr<State> weak = state_;
    *id = env().runLoop->schedule(delaySeconds, [weak, id, action = std::move(action)] {
        auto state = weak.lock();
        if (!state || state->performs.erase(*id) == 0)
            return;
        action();
    });
    state_->performs.insert(*id);
    return *id;
}

void Scope::cancelPerform(TaskId id) {
    if (state_->performs.erase(id) != 0)
        env().runLoop->cancel(id);
}

std::shared_ptr<Timer> Scope::scheduledTimer(double interval, bool repeats,
                                             std::function<void()> action) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action)));
    // Finished and invalidated timers are dropped the next time one is made.
    std::erase_if(state_->timers, [](const auto& t) { return !t->isValid(); });
    state_->timers.insert(timer);
    timer->arm();
    return timer;
}

std::function<void()> Scope::guard(std::function<void()> action) const {
    std::weak_ptr<State> weak = state_;
    return [weak, action = std::move(action)] {
        if (weak.lock())
            action();
    };
}

void Scope::cancelAll() {
    auto performs = std::move(state_->performs);
    state_->performs.clear();
    for (TaskId id : performs)
        env().runLoop->cancel(id);
    auto timers = std::move(state_->timers);
    state_->timers.clear();
    for (const auto& timer : timers)
        timer->invalidate();
}

}  // namespace platform
