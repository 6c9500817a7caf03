/*
 * Keeps the per-camera slot state of the live stream, together with the worker-side decoder that
 * applies the same repeat rule. setImage filters incoming data by byte length, setNoStream counts
 * silent reports before switching to the placeholder, and the take calls hand each changed image
 * out once by clearing its fresh flag. SlotDecoder updates its lengths and owed flags on exactly
 * the pictures setImage accepts.
 */
#include "streaming/camera_slots.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/environment.h"
#include "platform/main_thread.h"
#include "platform/ui/view.h"

namespace streaming {
namespace {

// A camera stays on its last picture through this many silent reports in a row.
constexpr std::int32_t kSilentReportsTolerated = 10;

}  // namespace

SlotImage SlotImage::picture(std::shared_ptr<const platform::Picture> picture) {
    SlotImage image;
    image.picture_ = std::move(picture);
    return image;
}

SlotImage SlotImage::placeholder() {
    SlotImage image;
    image.placeholder_ = true;
    return image;
}

// A picture clears the image name first and a placeholder clears the picture first, so the view
// never holds both kinds; an empty image leaves the view untouched.
void SlotImage::showIn(platform::ui::ImageView& view) const {
    if (picture_) {
        view.setImageName({});
        view.setPicture(picture_);
    } else if (placeholder_) {
        view.setPicture(nullptr);
        view.setImageName(std::string(kNoSignalImageName));
        view.setImageSize(kNoSignalImageSize);
    }
}

void CameraSlots::initStreamingVars() {
    placeholderLoaded_ = true;
    slots_.fill(Slot{});
}

void CameraSlots::restartStreaming() {
    placeholderLoaded_ = true;
    // Only image and acceptedAt survive; lastLength returns to -1, so the new session's first
    // picture is never taken for a repeat.
    for (Slot& slot : slots_)
        slot = Slot{.image = std::move(slot.image), .acceptedAt = slot.acceptedAt};
}

bool CameraSlots::setImage(int camera, const std::optional<PictureData>& data,
                           StreamStatistics& statistics, StreamSource source) {
    if (!valid(camera) || !data)
        return false;
    Slot& slot = slots_[camera];
    // Checked before decoding, so a repeat counts even without a picture; an owed repeat is shown
    // but still returns false and is not counted as successful.
    if (data->length == slot.lastLength) {
        ++statistics.frames_repeated;
        if (slot.owed && data->picture) {
            slot.owed = false;
            slot.image = SlotImage::picture(data->picture);
            slot.fresh = true;
        }
        return false;
    }
    // A failed decode changes nothing, not even lastLength, so the next data of that length is
    // tried again.
    if (!data->picture && !data->skipped)
        return false;
    slot.lastLength = data->length;
    slot.owed = data->skipped;
    if (!data->skipped) {
        slot.image = SlotImage::picture(data->picture);
        slot.fresh = true;
    }
    // Snapshot polls mark the first picture themselves, with the handshake.
    if (source == StreamSource::kSockets)
        setIfUnset(statistics.timer_after_successful_frame_received, getTime());
    slot.silence = 0;
    // Also set for skipped pictures, which keep the old image.
    slot.acceptedAt = platform::env().runLoop->now();
    ++statistics.frames_successful;
    return true;
}

void CameraSlots::setNoStream(int camera) {
    if (!valid(camera))
        return;
    Slot& slot = slots_[camera];
    const std::int32_t before = slot.silence;
    // Saturates rather than overflowing during a very long silence.
    if (slot.silence < std::numeric_limits<std::int32_t>::max())
        ++slot.silence;
    // Uses the count before this report: the eleventh report sees 10 and shows the placeholder,
    // while later reports leave an existing placeholder alone, so it is not marked fresh again.
    if (before >= kSilentReportsTolerated && placeholderLoaded_ && !slot.image.isPlaceholder())
        setNoStreamNow(camera);
}

void CameraSlots::setNoStreamNow(int camera) {
    if (!valid(camera))
        return;
    Slot& slot = slots_[camera];
    slot.image = placeholderLoaded_ ? SlotImage::placeholder() : SlotImage();
    slot.fresh = true;
}

SlotImage CameraSlots::takeFreshImage(int camera) {
    if (!valid(camera) || !slots_[camera].fresh)
        return {};
    slots_[camera].fresh = false;
    return slots_[camera].image;
}

SlotImage CameraSlots::takeFreshPicture(int camera) {
    if (!valid(camera) || slots_[camera].image.decoded() == nullptr)
        return {};
    return takeFreshImage(camera);
}

void CameraSlots::closeStreams() {
    for (Slot& slot : slots_)
        slot.image = SlotImage();
    placeholderLoaded_ = false;
}

std::int32_t CameraSlots::lastImageLength(int camera) const {
    return valid(camera) ? slots_[camera].lastLength : -1;
}

const SlotImage& CameraSlots::currentImage(int camera) const {
    static const SlotImage none;
    return valid(camera) ? slots_[camera].image : none;
}

bool CameraSlots::isFresh(int camera) const {
    return valid(camera) && slots_[camera].fresh;
}

std::optional<double> CameraSlots::lastAcceptedAt(int camera) const {
    return valid(camera) ? slots_[camera].acceptedAt : std::nullopt;
}

std::int32_t CameraSlots::silenceCount(int camera) const {
    return valid(camera) ? slots_[camera].silence : 0;
}

CameraSlots& cameraSlots() {
    PLATFORM_ASSERT_MAIN_THREAD();
    static CameraSlots slots;
    return slots;
}

std::int32_t SlotDecoder::lastImageLength(int camera) const {
    return camera >= 0 && camera < kCameraCount ? lastLengths_[camera] : -1;
}

PictureData SlotDecoder::decode(int camera, std::string_view data,
                                std::optional<platform::PixelSize> shownAt, Decoding decoding) {
    // Clamped to the int32 range so that very large data cannot wrap into a negative length.
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(data.size(), std::numeric_limits<std::int32_t>::max()));
    PictureData result{length, nullptr};
    if (camera < 0 || camera >= kCameraCount)
        return result;
    const bool repeat = length == lastLengths_[camera];
    if (decoding == Decoding::kLengthsOnly) {
        // A repeat while hidden goes as a bare length, which setImage counts as a repeat.
        if (!repeat) {
            result.skipped = true;
            lastLengths_[camera] = length;
            owed_[camera] = true;
        }
        return result;
    }
    if (repeat && !owed_[camera])
        return result;
    result.picture = platform::decodeJpeg(data, shownAt);
    // A failed decode keeps the old length and owed flag, just as setImage refuses undecoded data,
    // so both sides stay in step.
    if (result.picture) {
        lastLengths_[camera] = length;
        owed_[camera] = false;
    }
    return result;
}

}  // namespace streaming
