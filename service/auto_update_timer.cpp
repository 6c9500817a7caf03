/*
 * Implements the refresh timer's stop-then-restart cycle through the scope's deferred tasks and
 * repeating timers.
 */
#include "service/auto_update_timer.h"

#include <utility>

namespace service {

void AutoUpdateTimer::answerArrived(std::function<void()> start) {
    stop();
    if (left_)
        return;
    // Cancelling the earlier pending start first keeps at most one start queued when answers
    // arrive in quick succession.
    scope_.cancelPerform(pendingStart_);
    pendingStart_ = scope_.performAfter(0, [this, start = std::move(start)] {
        pendingStart_ = 0;
        start();
    });
}

void AutoUpdateTimer::startIfOn(bool autoUpdate, std::function<void()> tick) {
    if (autoUpdate && !timer_)
        timer_ = scope_.scheduledTimer(period_, true, std::move(tick));
}

void AutoUpdateTimer::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void AutoUpdateTimer::screenLeft() {
    left_ = true;
    scope_.cancelPerform(pendingStart_);
    pendingStart_ = 0;
    stop();
}

}  // namespace service
