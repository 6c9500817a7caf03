#pragma once
// A live picture's way from the socket to the window, for the live view's latency
// benchmark: the stream's worker says when it read the frame a picture came in, the host
// when it draws the picture. Nothing is timed unless a probe is installed.

#include <chrono>

namespace platform {

class PictureTimingProbe {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~PictureTimingProbe() = default;
    // Any thread: the picture whose pixels start at `pixels` came in a frame whose last byte
    // was read at `readAt`.
    virtual void pictureRead(const void* pixels, Clock::time_point readAt) = 0;
    // Main thread: the picture whose pixels start at `pixels` was drawn in the window.
    virtual void pictureDrawn(const void* pixels) = 0;
};

// Any thread: the installed probe, or nullptr.
PictureTimingProbe* pictureTimingProbe();
// Installs `probe` (not owned; nullptr removes it) while no stream runs.
void setPictureTimingProbe(PictureTimingProbe* probe);

}  // namespace platform
