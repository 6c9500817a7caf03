/*
 * Keeps each camera's shown size in one atomic word, the width in the high 32 bits and the height
 * in the low 32 bits, with zero meaning unknown. set() turns away any size that is not positive,
 * so no real size ever packs to zero.
 */
#include "streaming/shown_sizes.h"

namespace streaming {

void ShownSizes::set(int camera, platform::PixelSize size) {
    if (camera < 0 || camera >= kCameraCount || size.width <= 0 || size.height <= 0)
        return;
    // Example: width 640 and height 480 pack to 640 << 32 | 480, and get() splits them back by
    // shift and mask.
    packed_[camera].store(static_cast<std::uint64_t>(static_cast<std::uint32_t>(size.width)) << 32 |
                              static_cast<std::uint32_t>(size.height),
                          std::memory_order_relaxed);
}

void ShownSizes::clear() {
    for (auto& size : packed_)
        size.store(0, std::memory_order_relaxed);
}

std::optional<platform::PixelSize> ShownSizes::get(int camera) const {
    if (camera < 0 || camera >= kCameraCount)
        return std::nullopt;
    const std::uint64_t packed = packed_[camera].load(std::memory_order_relaxed);
    if (packed == 0)
        return std::nullopt;
    return platform::PixelSize{static_cast<int>(packed >> 32),
                               static_cast<int>(packed & 0xffffffffu)};
}

ShownSizes& shownSizes() {
    static ShownSizes sizes;
    return sizes;
}

}  // namespace streaming
