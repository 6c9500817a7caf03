// Input: two bytes giving the width and height the picture is shown at, as a pane's size
// (both 0: full size), then the JPEG bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/jpeg_decoder.h"

namespace {

// Never empty nor larger than allowed, and every pixel of every row is there, with its
// unused byte set.
void checkWhole(const platform::Picture& picture) {
    if (picture.width() <= 0 || picture.height() <= 0 ||
        long(picture.width()) * picture.height() > platform::kMaxDecodedPixels)
        std::abort();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.rgbAt(x, y) >> 24 != 0xFF)
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::optional<platform::PixelSize> shownAt;
    if (data[0] != 0 || data[1] != 0)
        shownAt = platform::PixelSize{data[0], data[1]};
    const std::string_view jpeg(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto picture = platform::decodeJpeg(jpeg, shownAt);
    if (!picture)
        return 0;
    checkWhole(*picture);
    if (!shownAt)
        return 0;
    // The same bytes at full size decode too. The picture for the box remembers that size,
    // is never larger, fits the box (a side with no room asks for the full size) and keeps
    // the proportions within the rounding of each side.
    const auto full = platform::decodeJpeg(jpeg);
    if (!full)
        std::abort();
    const platform::PixelSize fullSize{full->width(), full->height()};
    const long width = picture->width(), height = picture->height();
    if (picture->sentAt() != fullSize || width > fullSize.width || height > fullSize.height)
        std::abort();
    if (shownAt->width > 0 && shownAt->height > 0) {
        if (width > std::max(1, shownAt->width) || height > std::max(1, shownAt->height))
            std::abort();
        if (std::labs(width * fullSize.height - height * fullSize.width) >
            long(fullSize.width) + fullSize.height)
            std::abort();
    } else if (width != fullSize.width || height != fullSize.height) {
        std::abort();
    }
    return 0;
}
