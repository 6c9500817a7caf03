// Decoding a directions answer's route: a 2,000-point polyline, as a long drive gives.
// Items are points, so the rate reads as points decoded per second.
//
// Baseline, measured in the same run: one pass over the same text that only folds each
// character's 5 bits into a sum, the least any decoder must do. Its time over the decoder's
// tells how much the decoding costs beyond reading the text.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "devices/route_lookup.h"

namespace {

constexpr int kPoints = 2'000;

void appendValue(std::string& out, std::int64_t value) {
    std::uint64_t folded = value < 0 ? ~(static_cast<std::uint64_t>(value) << 1)
                                     : static_cast<std::uint64_t>(value) << 1;
    while (folded >= 0x20) {
        out += static_cast<char>((0x20 | (folded & 0x1f)) + 63);
        folded >>= 5;
    }
    out += static_cast<char>(folded + 63);
}

// A winding road: steps of a few metres to a few hundred, in every direction.
std::string routeText() {
    std::string text;
    std::int64_t lat = 4442676, lng = 2610253, previousLat = 0, previousLng = 0;
    for (int i = 0; i < kPoints; ++i) {
        lat += static_cast<std::int64_t>(std::lround(180 * std::sin(i * 0.037) + 40));
        lng += static_cast<std::int64_t>(std::lround(260 * std::cos(i * 0.051) - 25));
        appendValue(text, lat - previousLat);
        appendValue(text, lng - previousLng);
        previousLat = lat;
        previousLng = lng;
    }
    return text;
}

void BM_DecodePolyLine(benchmark::State& state) {
    const std::string route = routeText();
    for (auto _ : state) {
        std::string text = route;  // decoded in place, as the route lookup hands it over
        auto points = decodePolyLine(text);
        if (points.size() != kPoints)
            state.SkipWithError("the route did not decode whole");
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["bytes_per_point"] = static_cast<double>(route.size()) / kPoints;
}
BENCHMARK(BM_DecodePolyLine);

void BM_ScanBaseline(benchmark::State& state) {
    const std::string route = routeText();
    for (auto _ : state) {
        std::string text = route;
        std::uint64_t sum = 0;
        for (char c : text)
            sum += static_cast<unsigned char>(c - 63) & 31;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ScanBaseline);

}  // namespace

BENCHMARK_MAIN();
