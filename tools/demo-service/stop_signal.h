#pragma once
// A flag that ends waits early: slow answers and the service's clock tick wait on it, so
// stopping the service never waits for them.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace demo {

class StopSignal {
  public:
    // Waits up to `seconds`; true when stopped (at once if already stopped).
    bool waitFor(double seconds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return stopped_; });
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
};

}  // namespace demo
