#pragma once
// Resizing a picture's pixels, each new pixel the average of the area of the old picture
// it covers (a box filter with partial pixels at its edges). The stream's workers finish
// with it what the JPEG decoder's coarse reductions leave, so a pane gets its pictures at
// exactly the size it draws them and drawing copies instead of scaling. Made for shrinking
// and for small stretches: stretched to twice its size or more, a picture would show blocks.

#include <cstdint>

#include "platform/picture.h"

namespace platform {

// Writes the `from` pixels (rows of `from.width` pixels of Picture's format, no padding)
// resized to `to` into `into`, which holds `to`'s pixels. `to` is at least 1x1 and less
// than twice `from` on each side.
void resizePixels(const std::uint8_t* from, PixelSize fromSize, std::uint8_t* into,
                  PixelSize toSize);

}  // namespace platform
