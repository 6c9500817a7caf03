#pragma once
// The size in pixels at which each camera's pane shows its pictures, for the workers that
// decode them: a picture larger than its pane is decoded scaled down (libjpeg-turbo's 1/2,
// 1/4 or 1/8), which costs less and keeps less. The stream screen sets the sizes when it
// lays out its panes; any thread reads them.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/jpeg_decoder.h"
#include "streaming/frame_protocol.h"

namespace streaming {

class ShownSizes {
  public:
    void set(int camera, platform::PixelSize size);
    // Forgets every size: pictures decode at full size again.
    void clear();
    // The pane's size, or nothing when unknown.
    std::optional<platform::PixelSize> get(int camera) const;

  private:
    // Width and height packed in one word, so a reader never sees half of an update.
    std::array<std::atomic<std::uint64_t>, kCameraCount> packed_{};
};

// The process's one set, beside the camera slots.
ShownSizes& shownSizes();

}  // namespace streaming
