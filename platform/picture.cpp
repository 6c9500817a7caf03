#include "platform/picture.h"

#include <cassert>

namespace platform {

Picture::Picture(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    assert(width >= 0 && height >= 0 && pixels_.size() == bytesPerLine() * std::size_t(height));
}

}  // namespace platform
