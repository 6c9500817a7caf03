/*
 * Keeps one process-wide probe pointer, stored with release and loaded with acquire, so a thread
 * that reads the pointer also sees the probe's earlier writes.
 */
#include "platform/picture_timing.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<PictureTimingProbe*> installed{nullptr};
}  // namespace

PictureTimingProbe* pictureTimingProbe() {
    return installed.load(std::memory_order_acquire);
}

void setPictureTimingProbe(PictureTimingProbe* probe) {
    installed.store(probe, std::memory_order_release);
}

}  // namespace platform
