#pragma once
// JPEG decoding with libjpeg-turbo, on any thread (a worker decodes pictures on a hot path).
// Each picture is judged on its own bytes alone: one without Huffman tables (as cameras send
// them) decodes with the standard tables, whatever was decoded before.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/picture.h"

namespace platform {

// Decodes `jpeg`. Given the box it is shown in (in pixels), it comes out at the size it
// takes there keeping its proportions, never larger than it is: decoded at the strongest of
// the decoder's 1/2, 1/4 and 1/8 reductions that is at most a tenth smaller than that size
// and resized the rest of the way, so it is drawn without scaling. Without a box, at full
// size. Nothing for bytes that are not a whole JPEG (truncated ones included) or for
// pictures of more than kMaxDecodedPixels at full size, whatever box they are shown in.
std::shared_ptr<const Picture> decodeJpeg(std::string_view jpeg,
                                          std::optional<PixelSize> shownAt = std::nullopt);

// Larger pictures are refused rather than decoded: no camera or tile comes near it, and
// a forged header must not make us allocate gigabytes.
constexpr long kMaxDecodedPixels = 4096L * 4096L;

}  // namespace platform
