// Input: a directions answer. Its point string, when found, is decoded; the whole input is
// also decoded as a point string, so malformed values reach the decoder either way.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/route_lookup.h"

namespace {

void decodeAndCheck(std::string text) {
    const auto points = decodePolyLine(text);
    // Each point takes at least two characters of the collapsed text.
    if (points.size() * 2 > text.size())
        std::abort();
    for (const auto& point : points)
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto points = pointStringOf(input)) {
        if (points->find('"') != std::string::npos)
            std::abort();
        decodeAndCheck(std::move(*points));
    }
    decodeAndCheck(std::string(input));
    return 0;
}
