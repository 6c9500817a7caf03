#pragma once
// Whether the desktop shows the application's window: false while it is minimized or
// otherwise not shown. The host sets it on the main thread; workers read it, to skip work
// nobody would see (decoding live pictures).

#include <atomic>

namespace platform {

class WindowShown {
  public:
    bool isShown() const { return shown_.load(std::memory_order_relaxed); }
    void set(bool shown) { shown_.store(shown, std::memory_order_relaxed); }

  private:
    std::atomic<bool> shown_{true};
};

}  // namespace platform
