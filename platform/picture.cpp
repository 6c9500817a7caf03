/*
 * Owns a picture's pixel buffer, four bytes a pixel with rows packed end to end. One constructor
 * takes a buffer and the other copies one; rgbAt reads a single word from it.
 */
#include "platform/picture.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace platform {

Picture::Picture(int width, int height, std::unique_ptr<std::uint8_t[]> pixels, PixelSize sentAt)
    : width_(width),
      height_(height),
      sentAt_(sentAt.width > 0 && sentAt.height > 0 ? sentAt : PixelSize{width, height}),
      pixels_(std::move(pixels)) {
    assert(width >= 0 && height >= 0 && (pixels_ || width == 0 || height == 0));
}

Picture::Picture(int width, int height, const std::vector<std::uint8_t>& pixels)
    : Picture(width, height, pixelBuffer(width, height)) {
    assert(pixels.size() == bytesPerLine() * std::size_t(height));
    // Copies at most the buffer's size, even when the assert is compiled out.
    std::copy_n(pixels.begin(), std::min(pixels.size(), bytesPerLine() * std::size_t(height)),
                pixels_.get());
}

std::uint32_t Picture::rgbAt(int x, int y) const {
    assert(x >= 0 && x < width_ && y >= 0 && y < height_);
    std::uint32_t rgb;
    // Read with memcpy as one word in the machine's byte order, which gives 0xffRRGGBB.
    std::memcpy(&rgb,
                pixels_.get() + std::size_t(y) * bytesPerLine() + std::size_t(x) * kBytesPerPixel,
                sizeof rgb);
    return rgb;
}

std::unique_ptr<std::uint8_t[]> Picture::pixelBuffer(int width, int height) {
    // The byte count is computed in size_t, not int.
    return std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(width) * std::size_t(height) *
                                                          kBytesPerPixel);
}

}  // namespace platform
