#pragma once
// The four camera slots of the live stream screen: what each camera shows next, whether the
// display pass has shown it yet, how long the camera has been silent, and the byte length of
// its last picture.
//
// Owner: there is one set for the process, reached through cameraSlots() on the main thread.
// The stream screen that is open uses it: its initStreamingVars() resets the set, the socket
// stream and the snapshot polls feed it, the display pass takes from it, and the session's
// closeStreams() empties it. A screen opened later starts again from the reset.
//
// Pictures are decoded off the main thread. The slots therefore take a picture already
// decoded, with the byte length of the data it came from. A repeat is known by that length
// alone (the same as the slot's last) and is never decoded: a worker keeps a SlotDecoder, its
// own copy of the last lengths, decodes only what is not a repeat by that copy, and posts
// the result to setImage() on the main thread, which applies the same rule to its own
// lengths. Both copies start at -1 and change on the same pictures, so they stay in step.
//
// While the window is not shown, a worker decodes nothing: a new picture goes as its length,
// marked skipped, and the slot counts it as taken but keeps showing what it showed. Both
// sides then owe that camera a picture: the next one that comes while the window shows is
// decoded and shown even when its length marks a repeat.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/jpeg_decoder.h"
#include "platform/picture.h"
#include "platform/ui/geometry.h"
#include "platform/window_shown.h"
#include "streaming/frame_protocol.h"
#include "streaming/stream_statistics.h"

namespace platform::ui {
class ImageView;
}

namespace streaming {

// The no-signal placeholder: resources/images/noSignal.png, drawn by
// tools/make_no_signal_image.py.
inline constexpr std::string_view kNoSignalImageName = "noSignal.png";
inline constexpr platform::ui::Size kNoSignalImageSize{320, 240};

// What a slot shows: nothing, a decoded picture, or the no-signal placeholder.
class SlotImage {
  public:
    SlotImage() = default;
    static SlotImage picture(std::shared_ptr<const platform::Picture> picture);
    static SlotImage placeholder();

    bool empty() const { return !picture_ && !placeholder_; }
    bool isPlaceholder() const { return placeholder_; }
    const std::shared_ptr<const platform::Picture>& decoded() const { return picture_; }

    // Puts the image on `view`, replacing whichever kind it showed; an empty one changes
    // nothing.
    void showIn(platform::ui::ImageView& view) const;

  private:
    std::shared_ptr<const platform::Picture> picture_;
    bool placeholder_ = false;
};

// A picture's data as the slots see it: its byte length and what decoding gave, nullptr
// when it could not be decoded or was left undecoded as a repeat.
struct PictureData {
    std::int32_t length = 0;
    std::shared_ptr<const platform::Picture> picture;
    // Left undecoded on purpose while the window was not shown.
    bool skipped = false;
};

// Whether a worker decodes what it reads: not while nobody can see the pictures.
enum class Decoding { kPictures, kLengthsOnly };
// Any thread: kLengthsOnly while the desktop does not show the window (`shown` may be null:
// a runtime without the notion always shows it).
inline Decoding decodingFor(const platform::WindowShown* shown) {
    return shown != nullptr && !shown->isShown() ? Decoding::kLengthsOnly : Decoding::kPictures;
}

// Who feeds the slots; only the socket stream marks the first picture's moment itself.
enum class StreamSource { kSockets, kSnapshots };

class CameraSlots {
  public:
    CameraSlots(const CameraSlots&) = delete;
    CameraSlots& operator=(const CameraSlots&) = delete;

    // The slots' part of a stream screen's start: the placeholder loaded, every slot empty,
    // not fresh, silent for 0 reports, last length -1.
    void initStreamingVars();
    // A new session on the same screen: as initStreamingVars(), but every slot keeps its
    // image and the moment it took it, so the panes show their last pictures (and how old
    // they are) until new ones come.
    void restartStreaming();

    // Offers `data` to `camera` (0 to 3; any other index is refused); true when accepted as
    // new. No data: refused. As long as the slot's last picture: a repeat, counted in
    // `frames_repeated` (when the slot owes a picture, a decoded repeat becomes the current
    // image, fresh). Not decoded: refused, nothing changes. Otherwise it becomes the
    // current image, fresh, the silence count drops to 0, its length is remembered and
    // `frames_successful` grows; from the socket stream the first one also sets
    // `timer_after_successful_frame_received`. A skipped picture is taken the same way but
    // the image stays, and the slot owes a picture.
    bool setImage(int camera, const std::optional<PictureData>& data, StreamStatistics& statistics,
                  StreamSource source);

    // The camera gave no new picture. Ten such reports in a row change nothing; from the
    // eleventh on the slot shows the placeholder (unless it does already, or it is not
    // loaded). An accepted picture starts the count again.
    void setNoStream(int camera);
    // Shows the placeholder at once: fresh, the picture released. Without a loaded
    // placeholder the slot becomes empty, and the view keeps what it showed last.
    void setNoStreamNow(int camera);

    // The display pass: the current image if it changed since the last call (the fresh flag
    // is cleared either way), else an empty one.
    SlotImage takeFreshImage(int camera);
    // The current image if it is a picture that changed since the display pass took it (the
    // fresh flag is then cleared), else an empty one: for showing pictures as they come,
    // leaving placeholders to the pass.
    SlotImage takeFreshPicture(int camera);

    // The slots' part of closing the session: every picture released, the slots empty and
    // the placeholder forgotten. Lengths and counts stay until the next initStreamingVars().
    void closeStreams();

    // For a caller that decodes on the main thread: skip the data when setImage() would
    // count it as a repeat.
    std::int32_t lastImageLength(int camera) const;
    const SlotImage& currentImage(int camera) const;
    bool isFresh(int camera) const;
    std::int32_t silenceCount(int camera) const;
    // When the slot last took a picture (run loop seconds), nothing before its first.
    std::optional<double> lastAcceptedAt(int camera) const;
    bool placeholderLoaded() const { return placeholderLoaded_; }

  private:
    friend CameraSlots& cameraSlots();
    CameraSlots() = default;

    struct Slot {
        SlotImage image;
        bool fresh = false;
        std::int32_t silence = 0;
        std::int32_t lastLength = -1;
        std::optional<double> acceptedAt;
        // A picture was taken undecoded: the next decoded one is shown, even a repeat.
        bool owed = false;
    };
    static bool valid(int camera) { return camera >= 0 && camera < kCameraCount; }

    std::array<Slot, kCameraCount> slots_{};
    bool placeholderLoaded_ = false;
};

// The process's one set of slots; main thread only.
CameraSlots& cameraSlots();

// A worker's side of the slots: its own copy of their last lengths, so it decodes only what
// they will take. Start one with the worker, after the screen's initStreamingVars(); it
// stays in step with the slots while it is their only feeder.
class SlotDecoder {
  public:
    std::int32_t lastImageLength(int camera) const;

    // The data for setImage(): decoded, unless its length marks a repeat (only the length
    // goes, for the slot to count) and the camera is owed no picture. A decoded picture's
    // length becomes the camera's last, as the slot will take it. With kLengthsOnly a
    // picture that is no repeat goes skipped: its length becomes the last and the camera is
    // owed a picture. Minimum sizes are the caller's (pictureFeed for the socket stream).
    PictureData decode(int camera, std::string_view data,
                       std::optional<platform::PixelSize> shownAt = std::nullopt,
                       Decoding decoding = Decoding::kPictures);

  private:
    std::array<std::int32_t, kCameraCount> lastLengths_{-1, -1, -1, -1};
    std::array<bool, kCameraCount> owed_{};
};

}  // namespace streaming
