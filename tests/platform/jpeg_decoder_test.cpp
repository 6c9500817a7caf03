#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#include "platform/jpeg_decoder.h"

namespace platform {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// The colour of the test picture at (x, y): red grows to the right, green downwards.
std::uint32_t gradientAt(int x, int y) {
    return std::uint32_t(x * 255 / (kWidth - 1)) << 16 |
           std::uint32_t(y * 255 / (kHeight - 1)) << 8 | 0x60;
}

enum class HuffmanTables { Standard, Optimized };

// A 64x48 gradient encoded as a baseline JPEG of high quality, without chroma subsampling,
// with the standard Huffman tables or with tables made for this picture.
std::string gradientJpeg(HuffmanTables tables = HuffmanTables::Standard) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &jpeg, &size);
    encoder.image_width = kWidth;
    encoder.image_height = kHeight;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 95, TRUE);
    for (int c = 0; c < encoder.num_components; ++c)
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    encoder.optimize_coding = tables == HuffmanTables::Optimized;
    jpeg_start_compress(&encoder, TRUE);
    std::vector<unsigned char> row(kWidth * 3);
    while (encoder.next_scanline < encoder.image_height) {
        for (int x = 0; x < kWidth; ++x)
            for (int channel = 0; channel < 3; ++channel)
                row[x * 3 + channel] =
                    (gradientAt(x, int(encoder.next_scanline)) >> (16 - 8 * channel)) & 0xFF;
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    std::free(jpeg);
    return bytes;
}

constexpr unsigned char kHuffmanTables = 0xC4, kQuantizationTables = 0xDB;

// The segments of `jpeg` before its first scan that carry `marker`, each whole, in order.
std::vector<std::string> segmentsOf(const std::string& jpeg, unsigned char marker) {
    std::vector<std::string> found;
    std::size_t at = 2;  // after the start of image
    while (at + 4 <= jpeg.size() && std::uint8_t(jpeg[at]) == 0xFF &&
           std::uint8_t(jpeg[at + 1]) != 0xDA) {
        const std::size_t length =
            2 + (std::size_t(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]));
        if (std::uint8_t(jpeg[at + 1]) == marker)
            found.push_back(jpeg.substr(at, length));
        at += length;
    }
    return found;
}

// `jpeg` without its segments that carry `marker`, as cameras send pictures that rely on
// the standard Huffman tables.
std::string withoutSegments(std::string jpeg, unsigned char marker) {
    for (const std::string& segment : segmentsOf(jpeg, marker))
        jpeg.erase(jpeg.find(segment), segment.size());
    return jpeg;
}

// Each channel of the picture's pixel (x, y) lies within `tolerance` of `expected`.
::testing::AssertionResult colourNear(const Picture& picture, int x, int y, std::uint32_t expected,
                                      int tolerance) {
    const std::uint32_t pixel = picture.rgbAt(x, y);
    if (pixel >> 24 != 0xFF)
        return ::testing::AssertionFailure() << "padding byte " << (pixel >> 24);
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        const int want = (expected >> shift) & 0xFF, got = (pixel >> shift) & 0xFF;
        if (std::abs(got - want) > tolerance)
            return ::testing::AssertionFailure() << "channel " << channel << " at " << x << "," << y
                                                 << " is " << got << ", expected about " << want;
    }
    return ::testing::AssertionSuccess();
}

// The corners and the middle keep the colours of the same places of the original; a
// reduced pixel averages a block, hence the wider margin.
::testing::AssertionResult showsTheGradient(const Picture& picture) {
    const int tolerance = picture.width() == kWidth ? 8 : 40;
    const int right = picture.width() - 1, bottom = picture.height() - 1;
    for (const auto& [x, y, original] :
         {std::tuple{0, 0, gradientAt(0, 0)},
          std::tuple{right, bottom, gradientAt(kWidth - 1, kHeight - 1)},
          std::tuple{right / 2, bottom / 2, gradientAt(kWidth / 2, kHeight / 2)}}) {
        if (auto near = colourNear(picture, x, y, original, tolerance); !near)
            return near;
    }
    return ::testing::AssertionSuccess();
}

// A box the picture is shown in gives the size it takes there, keeping its proportions and
// never enlarged; the decoder's reductions and the resizing after them keep its colours.
TEST(JpegDecoder, ComesOutAtTheSizeItTakesInTheBoxItIsShownIn) {
    const std::string jpeg = gradientJpeg();
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        std::optional<PixelSize> shownAt;
        int width, height;
    };
    const Case cases[] = {
        {std::nullopt, 64, 48},
        {PixelSize{8, 6}, 8, 6},
        {PixelSize{1, 1}, 1, 1},
        {PixelSize{9, 6}, 8, 6},
        {PixelSize{16, 12}, 16, 12},
        {PixelSize{10, 13}, 10, 8},
        {PixelSize{30, 100}, 30, 23},
        {PixelSize{33, 24}, 32, 24},
        {PixelSize{60, 45}, 60, 45},
        {PixelSize{200, 100}, 64, 48},
        {PixelSize{0, 0}, 64, 48},
        // From the 16 x 12 reduction, a fifteenth smaller.
        {PixelSize{17, 13}, 17, 13},
    };
    for (const Case& c : cases) {
        const auto shown =
            c.shownAt ? std::to_string(c.shownAt->width) + "x" + std::to_string(c.shownAt->height)
                      : std::string("full size");
        const auto picture = decodeJpeg(jpeg, c.shownAt);
        ASSERT_NE(picture, nullptr) << shown;
        EXPECT_EQ(picture->width(), c.width) << shown;
        EXPECT_EQ(picture->height(), c.height) << shown;
        EXPECT_EQ(picture->sentAt(), (PixelSize{kWidth, kHeight})) << shown;
        if (c.width > 1) {
            EXPECT_TRUE(showsTheGradient(*picture)) << shown;
        }
    }
}

// Pictures decoded one after the other on one thread, each taken or refused for its own
// bytes whatever came before: a picture without Huffman tables decodes with the standard
// ones, and one without quantization tables (for which there are no standard ones) is
// refused, even after pictures that had their own.
TEST(JpegDecoder, EachPictureDecodesOnItsOwnBytesWhateverCameBefore) {
    const std::string standard = gradientJpeg(HuffmanTables::Standard);
    const std::string optimized = gradientJpeg(HuffmanTables::Optimized);
    const std::string tableless = withoutSegments(standard, kHuffmanTables);
    const std::string unquantized = withoutSegments(optimized, kQuantizationTables);
    // The premises: tables made for the picture differ from the standard ones, and the
    // pictures stripped of tables have none left.
    ASSERT_FALSE(segmentsOf(optimized, kHuffmanTables).empty());
    ASSERT_NE(segmentsOf(optimized, kHuffmanTables), segmentsOf(standard, kHuffmanTables));
    ASSERT_TRUE(segmentsOf(tableless, kHuffmanTables).empty());
    ASSERT_TRUE(segmentsOf(unquantized, kQuantizationTables).empty());

    struct Step {
        const char* name;
        const std::string& bytes;
        bool decodes;
    };
    const Step tabled{"with its own tables", optimized, true};
    const Step withoutHuffman{"without Huffman tables", tableless, true};
    const Step withoutQuantization{"without quantization tables", unquantized, false};
    const std::vector<Step> sequences[] = {
        {withoutHuffman, tabled, withoutHuffman, withoutHuffman},
        {tabled, withoutQuantization, withoutHuffman, withoutQuantization},
        {withoutQuantization, tabled, withoutQuantization},
    };
    for (const auto& sequence : sequences) {
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            for (const std::optional<PixelSize> shownAt :
                 {std::optional<PixelSize>(), std::optional(PixelSize{16, 12})}) {
                const Step& p = sequence[i];
                SCOPED_TRACE(std::string(p.name) + ", picture " + std::to_string(i + 1) +
                             (shownAt ? " reduced" : " at full size"));
                const auto picture = decodeJpeg(p.bytes, shownAt);
                ASSERT_EQ(picture != nullptr, p.decodes);
                if (picture) {
                    EXPECT_TRUE(showsTheGradient(*picture));
                }
            }
        }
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
        // A refusal must not spoil the next picture.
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
