#include "platform/ui/change_tracker.h"

#include <atomic>

namespace platform::ui {
namespace {
// Atomic: a presenting runtime may poll it from outside the main thread.
std::atomic<std::uint64_t> generation{0};
}  // namespace

void markChanged() {
    generation.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t changeGeneration() {
    return generation.load(std::memory_order_relaxed);
}

}  // namespace platform::ui
