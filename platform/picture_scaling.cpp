#include "platform/picture_scaling.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Weights in 1/256: a weighted sum of bytes stays within 16 bits, so eight channels are
// summed at once in a vector register, or a pixel's four in one 64-bit word.
constexpr int kWeightBits = 8;
constexpr std::uint16_t kWeightOne = 1u << kWeightBits;

// Along one side, the old pixels each new pixel covers and how much of each: the same
// number of taps for every new pixel (the unused ones weigh 0), so the loops run without
// branches; a new pixel's weights sum to exactly kWeightOne, so a plain colour stays that
// colour.
struct Spans {
    int from = 0, to = 0;
    int taps = 0;
    std::vector<int> first;
    std::vector<std::uint16_t> weights;  // `taps` a new pixel

    const std::uint16_t* weightsOf(int n) const { return weights.data() + std::size_t(n) * taps; }
};

Spans spansOf(int from, int to) {
    const double ratio = double(from) / double(to);
    Spans spans{from, to, std::min(from, static_cast<int>(std::ceil(ratio)) + 1), {}, {}};
    spans.first.resize(std::size_t(to));
    spans.weights.assign(std::size_t(to) * std::size_t(spans.taps), 0);
    for (int n = 0; n < to; ++n) {
        const double start = n * ratio, end = std::min(double(from), (n + 1) * ratio);
        // Weights from rounded running sums: each rounding error is taken back by the next.
        const auto scaled = [&](double at) {
            return static_cast<int>(std::lround((at - start) / (end - start) * kWeightOne));
        };
        const int first = std::min(static_cast<int>(start), from - spans.taps);
        spans.first[std::size_t(n)] = first;
        for (int tap = 0; tap < spans.taps; ++tap) {
            const double old = first + tap;
            const double covered = std::max(start, old), coveredEnd = std::min(end, old + 1);
            if (coveredEnd > covered)
                spans.weights[std::size_t(n) * spans.taps + tap] =
                    static_cast<std::uint16_t>(scaled(coveredEnd) - scaled(covered));
        }
    }
    return spans;
}

// A stream resizes picture after picture between the same two sizes: its worker keeps the
// spans it computed last.
const Spans& cachedSpans(int from, int to, bool across) {
    thread_local Spans kept[2];
    Spans& spans = kept[across ? 1 : 0];
    if (spans.from != from || spans.to != to)
        spans = spansOf(from, to);
    return spans;
}

// A pixel's four channels from the four 16-bit lanes of a word.
void gather(std::uint64_t sums, std::uint8_t* pixel) {
    std::uint64_t lanes = ((sums + 0x0080008000800080ull) >> kWeightBits) & 0x00FF00FF00FF00FFull;
    lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFull;
    const auto packed = static_cast<std::uint32_t>(lanes | lanes >> 16);
    std::memcpy(pixel, &packed, sizeof packed);
}

}  // namespace

void resizePixels(const std::uint8_t* from, PixelSize fromSize, std::uint8_t* into,
                  PixelSize toSize) {
    assert(toSize.width >= 1 && toSize.height >= 1 && toSize.width < 2 * fromSize.width &&
           toSize.height < 2 * fromSize.height);
    constexpr int kChannels = Picture::kBytesPerPixel;
    const Spans& across = cachedSpans(fromSize.width, toSize.width, true);
    const Spans& down = cachedSpans(fromSize.height, toSize.height, false);

    // Each new row averaged down from old rows first, over the old width (plain loops the
    // compiler vectorises), each channel left in 16 bits: a pixel is then one word of four
    // lanes, which the resizing across weighs and sums in one multiplication a pixel.
    const std::size_t fromLine = std::size_t(fromSize.width) * kChannels;
    std::vector<std::uint16_t> tall(fromLine);
    for (int y = 0; y < toSize.height; ++y) {
        const std::uint16_t* weights = down.weightsOf(y);
        const std::uint8_t* row = from + std::size_t(down.first[std::size_t(y)]) * fromLine;
        for (std::size_t i = 0; i < fromLine; ++i)
            tall[i] = static_cast<std::uint16_t>(weights[0] * row[i] + kWeightOne / 2);
        for (int tap = 1; tap < down.taps; ++tap) {
            row += fromLine;
            if (const std::uint16_t weight = weights[tap]; weight != 0) {
                for (std::size_t i = 0; i < fromLine; ++i)
                    tall[i] = static_cast<std::uint16_t>(tall[i] + weight * row[i]);
            }
        }
        for (std::uint16_t& channel : tall)
            channel = static_cast<std::uint16_t>(channel >> kWeightBits);

        for (int x = 0; x < toSize.width; ++x) {
            const std::uint16_t* pixel =
                tall.data() + std::size_t(across.first[std::size_t(x)]) * kChannels;
            const std::uint16_t* weights = across.weightsOf(x);
            std::uint64_t lanes = 0;
            for (int tap = 0; tap < across.taps; ++tap, pixel += kChannels) {
                std::uint64_t channels;
                std::memcpy(&channels, pixel, sizeof channels);
                lanes += weights[tap] * channels;
            }
            gather(lanes, into);
            into += kChannels;
        }
    }
}

}  // namespace platform
