#pragma once
// The stream server's socket protocol: the 12-byte prefix of every packet, the request
// packet that names the device, the text header of a frame packet and the walk over a
// frame's pictures. Pure code: no I/O, nothing kept between calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace streaming {

// Prefix: the magic as an unsigned 64-bit big-endian number, then the length of what
// follows as a signed 32-bit big-endian number.
inline constexpr std::uint64_t kFrameMagic = 1234123456;
inline constexpr std::size_t kPrefixSize = 12;
// The text block that opens both the request packet and every frame's payload.
inline constexpr std::size_t kTextBlockSize = 200;
inline constexpr std::size_t kRequestPacketSize = kPrefixSize + kTextBlockSize;
// Frame lengths outside this range are refused.
inline constexpr std::int32_t kMinFrameLength = 200;
inline constexpr std::int32_t kMaxFrameLength = 299'999;
// One buffer holds a prefix, then the payload read over it.
inline constexpr std::size_t kReceiveBufferSize = 300'000;
inline constexpr int kCameraCount = 4;
// Pictures shorter than this are not pictures.
inline constexpr std::int32_t kMinPictureLength = 100;

using FramePrefix = std::array<std::byte, kPrefixSize>;
using RequestPacket = std::array<std::byte, kRequestPacketSize>;

// The prefix announcing `length` bytes.
FramePrefix framePrefix(std::int32_t length);

// The request for `serial`'s four cameras: a prefix with length 200, then
// "/getstream4Jpegs?deviceid=SERIAL&idx=0&ver=iPhone09Beta" cut at 200 bytes and filled up
// with zero bytes. The serial is percent-encoded, so one taken from an answer cannot add
// parameters or change the path; letters, digits, "-", "_" and "." stay as they are.
RequestPacket requestPacket(std::string_view serial);

enum class PrefixCheck {
    kBadMagic,   // not a prefix: the stream is out of step
    kBadLength,  // a prefix, but its length is refused
    kAccepted,
};

struct PrefixReading {
    PrefixCheck check;
    // The announced length; meaningful unless the magic is bad.
    std::int32_t length;
};

PrefixReading readPrefix(std::span<const std::byte, kPrefixSize> prefix);

// The number after `key` in a frame header: the first occurrence of `key`, ignoring ASCII
// letter case; one separator character after it, whatever it is; the value up to the first
// "&" at or after its start, read as answer numbers are (service::intValue). 0 when the key
// is absent, when no "&" follows, or when the value is shorter than 2 characters.
std::int32_t getURLParam(std::string_view header, std::string_view key);

enum class FrameStatus {
    kPictures,   // at least one camera has a picture
    kAllSilent,  // all four lengths 0: every camera reports silence
    kNotAFrame,  // payload shorter than the text block, or header not "/recstream4Jpegs..."
    kDropped,    // a length is negative, or the pictures run past the payload
};

struct Picture {
    int camera;          // 0 to 3
    std::size_t offset;  // into the payload
    std::size_t length;
};

// What the caller does with one frame: report silence for the `silent` cameras, feed the
// pictures in order, then pause for the `missing` ones. A frame not a frame or dropped
// reports no silence, has no picture and counts all four cameras missing.
struct ParsedFrame {
    FrameStatus status = FrameStatus::kNotAFrame;
    // As the header gives them; all 0 for a frame that is not one.
    std::array<std::int32_t, kCameraCount> lengths{};
    std::array<bool, kCameraCount> silent{};
    std::array<Picture, kCameraCount> pictureSlots{};
    int pictureCount = 0;
    int missing = kCameraCount;

    std::span<const Picture> pictures() const {
        return {pictureSlots.data(), static_cast<std::size_t>(pictureCount)};
    }
};

// Reads the header in the first 200 bytes of `payload` and places each camera's picture:
// cameras 0 to 3 in order, back to back from offset 200, a camera of length 0 taking no
// bytes. Every picture lies inside the payload; bytes after the last one are ignored.
ParsedFrame parseFrame(std::span<const std::byte> payload);

enum class PictureFeed {
    kIgnored,  // under 100 bytes: no counter changes
    kRepeat,   // as long as the slot's last picture: counted, not decoded
    kNew,
};

// How a camera slot takes a picture of `length` bytes after one of `lastLength`.
PictureFeed pictureFeed(std::int32_t length, std::int32_t lastLength);

}  // namespace streaming
