#pragma once
// A complete frame's way into the camera slots, in two halves: the worker's, which notes the
// silent cameras and decodes each new picture with its SlotDecoder at its pane's size, and
// the main thread's, which reports the silences and then offers the pictures in camera order.
// The socket stream posts the one to the other; the frame reader's fuzz target runs both.

#include <array>
#include <optional>

#include "streaming/camera_slots.h"
#include "streaming/frame_assembler.h"
#include "streaming/shown_sizes.h"
#include "streaming/stream_statistics.h"

namespace streaming {

struct FramePictures {
    std::array<bool, kCameraCount> silent{};
    // What each camera offers its slot; nothing for a camera without a picture to offer.
    std::array<std::optional<PictureData>, kCameraCount> pictures{};
};

// Worker side. Pictures under 100 bytes are left out; a repeat goes as its length only, and
// so does every picture with kLengthsOnly (see SlotDecoder).
FramePictures decodeFramePictures(const CompletedFrame& frame, SlotDecoder& decoder,
                                  const ShownSizes& sizes, Decoding decoding = Decoding::kPictures);

// Main thread. Returns how many pictures the slots took as new.
int offerFramePictures(const FramePictures& frame, CameraSlots& slots,
                       StreamStatistics& statistics);

}  // namespace streaming
