/*
 * Carries a finished frame's pictures into the camera slots: decodeFramePictures yields a
 * FramePictures on a worker, and offerFramePictures applies it later on the main thread.
 */
#include "streaming/frame_pictures.h"

#include <cstdint>
#include <string_view>

namespace streaming {

FramePictures decodeFramePictures(const CompletedFrame& frame, SlotDecoder& decoder,
                                  const ShownSizes& sizes, Decoding decoding) {
    FramePictures out;
    out.silent = frame.parsed.silent;
    for (const Picture& picture : frame.parsed.pictures()) {
        const auto length = static_cast<std::int32_t>(picture.length);
        // Only pictures under 100 bytes are skipped here; a repeat still reaches decode, judged
        // against the length the decoder last saw for that camera.
        if (pictureFeed(length, decoder.lastImageLength(picture.camera)) == PictureFeed::kIgnored)
            continue;
        const std::string_view bytes(
            reinterpret_cast<const char*>(frame.payload.data() + picture.offset), picture.length);
        out.pictures[static_cast<std::size_t>(picture.camera)] =
            decoder.decode(picture.camera, bytes, sizes.get(picture.camera), decoding);
    }
    return out;
}

int offerFramePictures(const FramePictures& frame, CameraSlots& slots,
                       StreamStatistics& statistics) {
    // Silences go to the slots first, then pictures in camera order; a camera is never both, since
    // silent means length 0.
    for (int camera = 0; camera < kCameraCount; ++camera)
        if (frame.silent[static_cast<std::size_t>(camera)])
            slots.setNoStream(camera);
    int accepted = 0;
    for (int camera = 0; camera < kCameraCount; ++camera) {
        const auto& data = frame.pictures[static_cast<std::size_t>(camera)];
        // Counted only when setImage reports the slot took it as new.
        if (data && slots.setImage(camera, data, statistics, StreamSource::kSockets))
            ++accepted;
    }
    return accepted;
}

}  // namespace streaming
