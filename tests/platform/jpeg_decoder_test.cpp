#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/jpeg_decoder.h"

namespace platform {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// The colour of the test picture at (x, y): red grows to the right, green downwards.
std::uint32_t gradientAt(int x, int y) {
    return std::uint32_t(x * 255 / (kWidth - 1)) << 16 |
           std::uint32_t(y * 255 / (kHeight - 1)) << 8 | 0x60;
}

// A 64x48 gradient encoded as a JPEG of high quality, without chroma subsampling.
std::string gradientJpeg() {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int shift : {16, 8, 0})
                rgb.push_back((gradientAt(x, y) >> shift) & 0xFF);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder, rgb.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB,
                                   &jpeg, &size, TJSAMP_444, 95, 0);
    std::string bytes = failed ? std::string() : std::string(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// Each channel of the picture's pixel (x, y) lies within `tolerance` of `expected`.
::testing::AssertionResult colourNear(const Picture& picture, int x, int y, std::uint32_t expected,
                                      int tolerance) {
    const std::uint8_t* pixel = picture.pixels() + y * picture.bytesPerLine() + x * 4;
    if (pixel[3] != 255)
        return ::testing::AssertionFailure() << "padding byte " << int(pixel[3]);
    for (int channel = 0; channel < 3; ++channel) {
        const int want = (expected >> (16 - 8 * channel)) & 0xFF;
        if (std::abs(pixel[channel] - want) > tolerance)
            return ::testing::AssertionFailure()
                   << "channel " << channel << " at " << x << "," << y << " is "
                   << int(pixel[channel]) << ", expected about " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST(JpegDecoder, DecodesAtTheLargestReductionThatCoversTheShownSize) {
    const std::string jpeg = gradientJpeg();
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        std::optional<PixelSize> shownAt;
        int width, height;
    };
    const Case cases[] = {
        {std::nullopt, 64, 48},      {PixelSize{8, 6}, 8, 6},     {PixelSize{1, 1}, 8, 6},
        {PixelSize{9, 6}, 16, 12},   {PixelSize{16, 12}, 16, 12}, {PixelSize{10, 13}, 32, 24},
        {PixelSize{32, 24}, 32, 24}, {PixelSize{33, 24}, 64, 48}, {PixelSize{200, 100}, 64, 48},
    };
    for (const Case& c : cases) {
        const auto shown =
            c.shownAt ? std::to_string(c.shownAt->width) + "x" + std::to_string(c.shownAt->height)
                      : std::string("full size");
        const auto picture = decodeJpeg(jpeg, c.shownAt);
        ASSERT_NE(picture, nullptr) << shown;
        EXPECT_EQ(picture->width(), c.width) << shown;
        EXPECT_EQ(picture->height(), c.height) << shown;
        // The corners and the middle keep the colours of the same places of the original;
        // a reduced pixel averages a block, hence the wider margin.
        const int tolerance = c.width == kWidth ? 8 : 40;
        const int right = picture->width() - 1, bottom = picture->height() - 1;
        EXPECT_TRUE(colourNear(*picture, 0, 0, gradientAt(0, 0), tolerance)) << shown;
        EXPECT_TRUE(
            colourNear(*picture, right, bottom, gradientAt(kWidth - 1, kHeight - 1), tolerance))
            << shown;
        EXPECT_TRUE(colourNear(*picture, right / 2, bottom / 2, gradientAt(kWidth / 2, kHeight / 2),
                               tolerance))
            << shown;
    }
}

// The bytes of `jpeg` with its frame header claiming `width` x `height`.
std::string withClaimedSize(std::string jpeg, int width, int height) {
    const auto frame = jpeg.find("\xFF\xC0");
    if (frame == std::string::npos)
        return {};
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

TEST(JpegDecoder, RefusesWhatIsNotAWholePictureOfSaneSize) {
    const std::string jpeg = gradientJpeg();
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"text", "not a picture"},
        {"start marker only", jpeg.substr(0, 2)},
        {"header only", jpeg.substr(0, jpeg.find("\xFF\xDA"))},
        {"truncated", jpeg.substr(0, jpeg.size() * 2 / 3)},
        {"end cut off", jpeg.substr(0, jpeg.size() - 2)},
        {"forged size", withClaimedSize(jpeg, 60000, 60000)},
    };
    for (const auto& [name, bytes] : refused) {
        EXPECT_EQ(decodeJpeg(bytes), nullptr) << name;
        // The thread's decoder is kept: a refusal must not spoil the next picture.
        EXPECT_NE(decodeJpeg(jpeg), nullptr) << "after " << name;
    }
    // A forged size is refused whatever the reduction would make of it.
    EXPECT_EQ(decodeJpeg(withClaimedSize(jpeg, 60000, 60000), PixelSize{8, 8}), nullptr);
}

// Reducing does not shrink what the decoder holds (a progressive picture keeps every
// coefficient of the full size), so the limit counts the full size even when shown small.
TEST(JpegDecoder, RefusesAPictureOverTheLimitEvenWhenShownSmall) {
    const int side = 4097;  // just over kMaxDecodedPixels
    const std::vector<unsigned char> grey(std::size_t(side) * side, 0x80);
    tjhandle encoder = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(encoder, grey.data(), side, side, side, TJPF_GRAY, &bytes, &size,
                          TJSAMP_GRAY, 50, TJFLAG_PROGRESSIVE),
              0);
    const std::string jpeg(reinterpret_cast<char*>(bytes), size);
    tjFree(bytes);
    tjDestroy(encoder);

    EXPECT_EQ(decodeJpeg(jpeg, PixelSize{8, 8}), nullptr);
    EXPECT_EQ(decodeJpeg(jpeg), nullptr);
}

}  // namespace
}  // namespace platform
