#pragma once
// Small real pictures for tests that feed the stream and its camera slots.

#include <string>

namespace testing_support {

// A grey square `side` pixels wide, as JPEG bytes ("" if the encoder fails).
std::string greyJpeg(int side);
// The same, `width` by `height` pixels.
std::string greyJpeg(int width, int height);

}  // namespace testing_support
