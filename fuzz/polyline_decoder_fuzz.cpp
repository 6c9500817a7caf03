// Input: the bytes of a directions answer, read as the route lookup reads them: the UTF-8
// check, the point string's pattern, then the decoder.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devices/route_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto points = routeOfAnswer(answer);
    // Each point takes at least two characters of the answer.
    if (points.size() * 2 > size)
        std::abort();
    for (const auto& point : points)
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude))
            std::abort();
    return 0;
}
