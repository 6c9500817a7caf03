#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/picture_scaling.h"

namespace platform {
namespace {

// Pixels of one grey level each (R = G = B = level, the fourth byte 255), row by row.
std::vector<std::uint8_t> greys(const std::vector<int>& levels) {
    std::vector<std::uint8_t> pixels;
    for (const int level : levels)
        pixels.insert(pixels.end(),
                      {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 255});
    return pixels;
}

std::vector<std::uint8_t> resized(const std::vector<std::uint8_t>& from, PixelSize fromSize,
                                  PixelSize toSize) {
    std::vector<std::uint8_t> into(std::size_t(toSize.width * toSize.height) * 4, 0);
    resizePixels(from.data(), fromSize, into.data(), toSize);
    return into;
}

// Each new pixel is the average of the area it covers, partial old pixels counted by how
// much of them it covers.
TEST(ResizePixels, AveragesTheAreaEachNewPixelCovers) {
    struct Case {
        const char* name;
        PixelSize from;
        std::vector<int> levels;
        PixelSize to;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"the same size", {3, 1}, {10, 20, 30}, {3, 1}, {10, 20, 30}},
        {"halved both ways", {4, 2}, {0, 40, 100, 100, 80, 120, 0, 200}, {2, 1}, {60, 100}},
        // [0, 1.5) and [1.5, 3): (0 + 90 / 2) / 1.5 and (90 / 2 + 180) / 1.5
        {"by a ratio of one and a half", {3, 1}, {0, 90, 180}, {2, 1}, {30, 150}},
        {"down a column", {1, 3}, {0, 90, 180}, {1, 2}, {30, 150}},
        {"to one pixel", {2, 2}, {0, 255, 255, 0}, {1, 1}, {128}},
        // [0, .75), [.75, 1.5), [1.5, 2.25), [2.25, 3)
        {"stretched by a third", {3, 1}, {0, 90, 180}, {4, 1}, {0, 60, 120, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resized(greys(c.levels), c.from, c.to), greys(c.expected));
    }
}

// Rounding never drifts a plain colour, whatever the ratio.
TEST(ResizePixels, KeepsAPlainColourExactly) {
    const PixelSize from{97, 61};
    std::vector<std::uint8_t> plain;
    for (int n = 0; n < from.width * from.height; ++n)
        plain.insert(plain.end(), {201, 7, 93, 255});
    for (const PixelSize to :
         {PixelSize{96, 60}, PixelSize{50, 31}, PixelSize{13, 7}, PixelSize{1, 1}}) {
        const auto pixels = resized(plain, from, to);
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ((std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}),
                      (std::vector<int>{201, 7, 93, 255}))
                << to.width << "x" << to.height << " pixel " << i / 4;
    }
}

}  // namespace
}  // namespace platform
