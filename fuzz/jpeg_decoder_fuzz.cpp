// Input: one byte choosing the size the picture is shown at (0: full size, else a square
// of that many pixels), then the JPEG bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::optional<platform::PixelSize> shownAt;
    if (data[0] != 0)
        shownAt = platform::PixelSize{data[0], data[0]};
    const std::string_view jpeg(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto picture = platform::decodeJpeg(jpeg, shownAt);
    if (!picture)
        return 0;
    // A picture is never empty nor larger than allowed, and every pixel of every row is
    // there, with its fourth byte set.
    if (picture->width() <= 0 || picture->height() <= 0 ||
        long(picture->width()) * picture->height() > platform::kMaxDecodedPixels)
        std::abort();
    const std::size_t bytes = picture->bytesPerLine() * std::size_t(picture->height());
    for (std::size_t i = platform::Picture::kBytesPerPixel - 1; i < bytes;
         i += platform::Picture::kBytesPerPixel)
        if (picture->pixels()[i] != 255)
            std::abort();
    return 0;
}
