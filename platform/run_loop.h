#pragma once
// The main run loop: everything the core does runs on it, in order.

#include <cstdint>
#include <functional>

namespace platform {

using TaskId = std::uint64_t;

// Unix time at the absolute clock's start, 2001-01-01 00:00 UTC.
inline constexpr double kUnixTimeOf2001 = 978307200;

class RunLoop {
  public:
    virtual ~RunLoop() = default;

    // Seconds on a monotonic clock of the run loop (virtual in the headless runtime).
    virtual double now() const = 0;

    // Seconds since 2001-01-01 00:00 UTC, the absolute clock that stream statistics use.
    virtual double absoluteTime() const = 0;

    // Runs `task` on the main thread once `delaySeconds` have passed; tasks due at the
    // same moment run in the order they were scheduled.
    virtual TaskId schedule(double delaySeconds, std::function<void()> task) = 0;

    // A cancelled task never runs; cancelling a finished or unknown task does nothing.
    virtual void cancel(TaskId id) = 0;

    // Thread-safe: hands `task` to the main thread to run as soon as it can.
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace platform
