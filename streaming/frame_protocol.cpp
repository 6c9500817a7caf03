/*
 * Writes and reads the stream server's bytes: framePrefix and readPrefix handle the 12-byte
 * big-endian prefix, requestPacket wraps the device request in one, and parseFrame reads the l0 to
 * l3 lengths from a payload's 200-byte header to place each picture.
 */
#include "streaming/frame_protocol.h"

#include <algorithm>
#include <string>

#include "service/answer_numbers.h"
#include "service/percent_encoding.h"

namespace streaming {

namespace {

constexpr std::string_view kFrameHeaderStart = "/recstream4Jpegs";

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters compare case-insensitively as ASCII only; npos when the key is absent, and 0 for an
// empty key, since std::search then matches at the start.
std::size_t findIgnoringCase(std::string_view text, std::string_view key) {
    const auto at = std::search(text.begin(), text.end(), key.begin(), key.end(),
                                [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
    return at == text.end() && !key.empty() ? std::string_view::npos
                                            : static_cast<std::size_t>(at - text.begin());
}

std::string_view asText(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

FramePrefix framePrefix(std::int32_t length) {
    FramePrefix prefix{};
    for (int i = 0; i < 8; ++i)
        prefix[static_cast<std::size_t>(i)] = static_cast<std::byte>(kFrameMagic >> (56 - 8 * i));
    // Going through uint32 keeps a negative length's two's-complement bits, which readPrefix turns
    // back into the same signed value.
    const auto bits = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        prefix[static_cast<std::size_t>(8 + i)] = static_cast<std::byte>(bits >> (24 - 8 * i));
    return prefix;
}

RequestPacket requestPacket(std::string_view serial) {
    const std::string text =
        "/getstream4Jpegs?deviceid=" + service::percentEncodeQueryValue(serial) +
        "&idx=0&ver=iPhone09Beta";
    // Value-initialised, so text shorter than 200 bytes leaves zero bytes after it; longer text is
    // cut at 200.
    RequestPacket packet{};
    const FramePrefix prefix = framePrefix(static_cast<std::int32_t>(kTextBlockSize));
    std::copy(prefix.begin(), prefix.end(), packet.begin());
    const std::size_t kept = std::min(text.size(), kTextBlockSize);
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept),
                   packet.begin() + kPrefixSize, [](char c) { return static_cast<std::byte>(c); });
    return packet;
}

PrefixReading readPrefix(std::span<const std::byte, kPrefixSize> prefix) {
    std::uint64_t magic = 0;
    for (std::size_t i = 0; i < 8; ++i)
        magic = magic << 8 | std::to_integer<std::uint64_t>(prefix[i]);
    std::uint32_t bits = 0;
    for (std::size_t i = 8; i < kPrefixSize; ++i)
        bits = bits << 8 | std::to_integer<std::uint32_t>(prefix[i]);
    const auto length = static_cast<std::int32_t>(bits);
    // Magic is checked first; with a bad magic the length is only whatever those bytes read as.
    if (magic != kFrameMagic)
        return {PrefixCheck::kBadMagic, length};
    // Keeps every accepted payload inside the 300,000-byte receive buffer; 150 or any negative
    // length is kBadLength.
    if (length < kMinFrameLength || length > kMaxFrameLength)
        return {PrefixCheck::kBadLength, length};
    return {PrefixCheck::kAccepted, length};
}

std::int32_t getURLParam(std::string_view header, std::string_view key) {
    const std::size_t at = findIgnoringCase(header, key);
    if (at == std::string_view::npos)
        return 0;
    // The separator after the key is skipped unread.
    const std::size_t start = at + key.size() + 1;
    if (start >= header.size())
        return 0;
    const std::size_t end = header.find('&', start);
    // A one-character value such as "0" reads as 0, as does a last value with no "&" after it.
    if (end == std::string_view::npos || end - start < 2)
        return 0;
    return service::intValue(header.substr(start, end - start));
}

ParsedFrame parseFrame(std::span<const std::byte> payload) {
    ParsedFrame frame;
    if (payload.size() < kTextBlockSize)
        return frame;
    const std::string_view header = asText(payload.first(kTextBlockSize));
    if (!header.starts_with(kFrameHeaderStart))
        return frame;

    std::int64_t sum = 0;
    bool negative = false;
    for (int camera = 0; camera < kCameraCount; ++camera) {
        // Built without a terminating zero, so the key is exactly two characters.
        const char key[] = {'l', static_cast<char>('0' + camera)};
        const std::int32_t length = getURLParam(header, std::string_view(key, sizeof key));
        frame.lengths[static_cast<std::size_t>(camera)] = length;
        negative = negative || length < 0;
        sum += length;
    }
    // A header that does not fit its payload is not trusted for any camera.
    if (negative || sum > static_cast<std::int64_t>(payload.size() - kTextBlockSize)) {
        frame.status = FrameStatus::kDropped;
        return frame;
    }

    // Lowered from 4 only once the header is trusted, so refused frames keep every camera missing.
    frame.missing = 0;
    std::size_t offset = kTextBlockSize;
    for (int camera = 0; camera < kCameraCount; ++camera) {
        const auto length =
            static_cast<std::size_t>(frame.lengths[static_cast<std::size_t>(camera)]);
        if (length == 0) {
            frame.silent[static_cast<std::size_t>(camera)] = true;
            ++frame.missing;
            continue;
        }
        // Packed in camera order: with those lengths, camera 0 sits at 200 for 1500 bytes and
        // camera 2 at 1700 for 800, and missing ends at 2.
        frame.pictureSlots[static_cast<std::size_t>(frame.pictureCount++)] = {camera, offset,
                                                                              length};
        offset += length;
    }
    frame.status = frame.pictureCount == 0 ? FrameStatus::kAllSilent : FrameStatus::kPictures;
    return frame;
}

PictureFeed pictureFeed(std::int32_t length, std::int32_t lastLength) {
    // The minimum is tested before the repeat, so a short picture is ignored even when its length
    // matches the last one.
    if (length < kMinPictureLength)
        return PictureFeed::kIgnored;
    if (length == lastLength)
        return PictureFeed::kRepeat;
    return PictureFeed::kNew;
}

}  // namespace streaming
