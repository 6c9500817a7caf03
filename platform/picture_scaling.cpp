#include "platform/picture_scaling.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Weights in 1/256: a weighted sum of bytes stays within 16 bits, so eight channels are
// summed at once in a vector register, or four in one 64-bit word.
constexpr int kWeightBits = 8;
constexpr std::uint16_t kWeightOne = 1u << kWeightBits;

// Along one side, the old pixels each new pixel covers and how much of each it covers;
// a new pixel's weights sum to exactly kWeightOne, so a plain colour stays that colour.
struct Spans {
    struct Span {
        int first;
        int count;
        std::size_t weights;  // where its weights start in `weights`
    };
    std::vector<Span> spans;
    std::vector<std::uint16_t> weights;
};

Spans spansOf(int from, int to) {
    const double ratio = double(from) / double(to);
    Spans result;
    result.spans.reserve(std::size_t(to));
    for (int n = 0; n < to; ++n) {
        const double start = n * ratio, end = std::min(double(from), (n + 1) * ratio);
        // Weights from rounded running sums: each rounding error is taken back by the next.
        const auto scaled = [&](double at) {
            return static_cast<int>(std::lround((at - start) / (end - start) * kWeightOne));
        };
        Spans::Span span{static_cast<int>(start), 0, result.weights.size()};
        for (int old = span.first; old < from && old < end; ++old, ++span.count)
            result.weights.push_back(static_cast<std::uint16_t>(
                scaled(std::min(end, old + 1.0)) - scaled(std::max(start, double(old)))));
        result.spans.push_back(span);
    }
    return result;
}

std::uint8_t settled(std::uint16_t sum) {
    return static_cast<std::uint8_t>((sum + kWeightOne / 2) >> kWeightBits);
}

// A pixel's four bytes spread over the four 16-bit lanes of a word, and back.
std::uint64_t spread(const std::uint8_t* pixel) {
    std::uint32_t packed;
    std::memcpy(&packed, pixel, sizeof packed);
    std::uint64_t lanes = packed;
    lanes = (lanes | lanes << 16) & 0x0000FFFF0000FFFFull;
    return (lanes | lanes << 8) & 0x00FF00FF00FF00FFull;
}

void gather(std::uint64_t sums, std::uint8_t* pixel) {
    std::uint64_t lanes = ((sums + 0x0080008000800080ull) >> kWeightBits) & 0x00FF00FF00FF00FFull;
    lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFull;
    const auto packed = static_cast<std::uint32_t>(lanes | lanes >> 16);
    std::memcpy(pixel, &packed, sizeof packed);
}

}  // namespace

void shrinkPixels(const std::uint8_t* from, PixelSize fromSize, std::uint8_t* into,
                  PixelSize toSize) {
    assert(toSize.width >= 1 && toSize.height >= 1 && toSize.width <= fromSize.width &&
           toSize.height <= fromSize.height);
    constexpr int kChannels = Picture::kBytesPerPixel;
    const Spans across = spansOf(fromSize.width, toSize.width);
    const Spans down = spansOf(fromSize.height, toSize.height);

    // Each new row averaged down from old rows first, over the old width (a plain loop the
    // compiler vectorises), then shrunk across.
    const std::size_t fromLine = std::size_t(fromSize.width) * kChannels;
    std::vector<std::uint16_t> sums(fromLine);
    std::vector<std::uint8_t> tall(fromLine);
    for (const Spans::Span& span : down.spans) {
        std::fill(sums.begin(), sums.end(), 0);
        const std::uint8_t* row = from + std::size_t(span.first) * fromLine;
        for (int tap = 0; tap < span.count; ++tap, row += fromLine) {
            const std::uint16_t weight = down.weights[span.weights + std::size_t(tap)];
            for (std::size_t i = 0; i < fromLine; ++i)
                sums[i] = static_cast<std::uint16_t>(sums[i] + weight * row[i]);
        }
        for (std::size_t i = 0; i < fromLine; ++i)
            tall[i] = settled(sums[i]);
        for (const Spans::Span& column : across.spans) {
            std::uint64_t lanes = 0;
            const std::uint8_t* pixel = tall.data() + std::size_t(column.first) * kChannels;
            for (int tap = 0; tap < column.count; ++tap, pixel += kChannels)
                lanes += across.weights[column.weights + std::size_t(tap)] * spread(pixel);
            gather(lanes, into);
            into += kChannels;
        }
    }
}

}  // namespace platform
