#pragma once
// JPEG decoding with libjpeg-turbo, on any thread (a worker decodes pictures on a hot path).
// Each picture is judged on its own bytes alone: one without Huffman tables (as cameras send
// them) decodes with the standard tables, whatever was decoded before.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/picture.h"

namespace platform {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Decodes `jpeg`. Given the size the picture is shown at, it comes out scaled down by the
// largest of the decoder's 1/2, 1/4 and 1/8 that still covers that size (not at all when
// none does); without one, at full size. Nothing for bytes that are not a whole JPEG
// (truncated ones included) or for pictures of more than kMaxDecodedPixels at full size,
// whatever size they are shown at.
std::shared_ptr<const Picture> decodeJpeg(std::string_view jpeg,
                                          std::optional<PixelSize> shownAt = std::nullopt);

// Larger pictures are refused rather than decoded: no camera or tile comes near it, and
// a forged header must not make us allocate gigabytes.
constexpr long kMaxDecodedPixels = 4096L * 4096L;

}  // namespace platform
