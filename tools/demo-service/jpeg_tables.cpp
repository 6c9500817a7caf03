#include "tools/demo-service/jpeg_tables.h"

#include <cstddef>
#include <functional>

namespace demo {
namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kHuffmanTables = 0xC4;
constexpr unsigned char kStartOfScan = 0xDA;

// Calls `segment` with each marker and the bytes of its segment (marker and length included)
// from the start of the picture to the first scan; what follows is left to the caller.
// Returns the offset of the first scan, or npos for bytes that are not such a picture.
std::size_t forEachHeaderSegment(
    std::string_view jpeg, const std::function<void(unsigned char, std::string_view)>& segment) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != kMarker || byte(1) != kStartOfImage)
        return std::string_view::npos;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == kMarker) {
        const unsigned char marker = byte(at + 1);
        if (marker == kStartOfScan)
            return at;
        const std::size_t length = (std::size_t{byte(at + 2)} << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        segment(marker, jpeg.substr(at, 2 + length));
        at += 2 + length;
    }
    return std::string_view::npos;
}

}  // namespace

std::string withoutHuffmanTables(std::string_view jpeg) {
    std::string out(jpeg.substr(0, 2));
    const std::size_t scan = forEachHeaderSegment(jpeg, [&](unsigned char marker, auto bytes) {
        if (marker != kHuffmanTables)
            out += bytes;
    });
    if (scan == std::string_view::npos)
        return std::string(jpeg);
    out += jpeg.substr(scan);
    return out;
}

bool hasHuffmanTables(std::string_view jpeg) {
    bool found = false;
    forEachHeaderSegment(
        jpeg, [&](unsigned char marker, auto) { found = found || marker == kHuffmanTables; });
    return found;
}

}  // namespace demo
