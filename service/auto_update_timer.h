#pragma once
// A screen's automatic refresh: after each successful answer the running timer stops, and at
// the next turn of the run loop a repeating timer starts again when the user's "Auto Update"
// is on. So the next refresh comes a full period after the latest answer, a failed request
// pauses the refresh until an answer comes, and a screen the user left starts none.

#include <functional>
#include <memory>

#include "platform/scope.h"

namespace service {

class AutoUpdateTimer {
  public:
    // Times in `scope`, which must outlive this object.
    AutoUpdateTimer(platform::Scope& scope, double periodSeconds)
        : scope_(scope), period_(periodSeconds) {}
    AutoUpdateTimer(const AutoUpdateTimer&) = delete;
    AutoUpdateTimer& operator=(const AutoUpdateTimer&) = delete;

    // A successful answer: the timer stops, and `start` (the screen's start of the timer) runs
    // at the next turn unless the screen has left meanwhile.
    void answerArrived(std::function<void()> start);
    // Starts a repeating timer calling `tick` when `autoUpdate` is on and none runs.
    void startIfOn(bool autoUpdate, std::function<void()> tick);
    // Stops and forgets the timer.
    void stop();

    // The screen shows again: answers arm the timer again.
    void screenAppears() { left_ = false; }
    // The screen left: a pending start is cancelled, the timer stops, and later answers arm
    // nothing.
    void screenLeft();

    bool isRunning() const { return timer_ != nullptr; }
    bool hasLeft() const { return left_; }

  private:
    platform::Scope& scope_;
    double period_;
    std::shared_ptr<platform::Timer> timer_;
    platform::TaskId pendingStart_ = 0;
    bool left_ = false;
};

}  // namespace service
