#include "tools/demo-service/directions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace demo {
namespace {

constexpr double kPrecision = 1e5;

// splitmix64: the same sequence on every platform, so the same two points always get the
// same route.
class Jitter {
  public:
    explicit Jitter(std::uint64_t seed) : state_(seed) {}

    // Uniform in [lo, hi).
    double between(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

std::uint64_t seedOf(LatLng from, LatLng to) {
    std::uint64_t seed = 0xcbf29ce484222325ULL;
    for (double value : {from.lat, from.lng, to.lat, to.lng})
        seed = (seed ^ std::bit_cast<std::uint64_t>(value)) * 0x100000001b3ULL;
    return seed;
}

void appendValue(std::string& out, std::int64_t value) {
    // The sign goes to the lowest bit so that small negative steps stay short.
    std::uint64_t bits = static_cast<std::uint64_t>(value) << 1;
    if (value < 0)
        bits = ~bits;
    while (bits >= 0x20) {
        out += static_cast<char>((0x20 | (bits & 0x1f)) + 63);
        bits >>= 5;
    }
    out += static_cast<char>(bits + 63);
}

// Splits `total` into `parts` uneven shares that add up to it.
std::vector<double> unevenShares(Jitter& jitter, int parts, double total) {
    std::vector<double> shares(static_cast<std::size_t>(parts));
    double sum = 0;
    for (double& share : shares) {
        share = jitter.between(0.5, 1.5);
        sum += share;
    }
    for (double& share : shares)
        share = share / sum * total;
    return shares;
}

LatLng clamped(LatLng point) {
    return {std::clamp(point.lat, -90.0, 90.0), std::clamp(point.lng, -180.0, 180.0)};
}

// A decimal number within [-limit, limit], the whole text and nothing else.
std::optional<double> parseCoordinate(std::string_view text, double limit) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

std::optional<LatLng> parseLatLng(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto lat = parseCoordinate(text.substr(0, comma), 90);
    const auto lng = parseCoordinate(text.substr(comma + 1), 180);
    if (!lat || !lng)
        return std::nullopt;
    return LatLng{*lat, *lng};
}

}  // namespace

std::string encodePolyline(const std::vector<LatLng>& points) {
    std::string out;
    std::int64_t lat = 0, lng = 0;
    for (const LatLng& point : points) {
        const std::int64_t nextLat = std::llround(point.lat * kPrecision);
        const std::int64_t nextLng = std::llround(point.lng * kPrecision);
        appendValue(out, nextLat - lat);
        appendValue(out, nextLng - lng);
        lat = nextLat;
        lng = nextLng;
    }
    return out;
}

std::vector<LatLng> roadLikeRoute(LatLng from, LatLng to) {
    Jitter jitter(seedOf(from, to));
    const int legs = 4 + jitter.below(3);
    const bool northSouthFirst = jitter.below(2) == 0;
    const int northSouthLegs = northSouthFirst ? (legs + 1) / 2 : legs / 2;
    const std::vector<double> latShares = unevenShares(jitter, northSouthLegs, to.lat - from.lat);
    const std::vector<double> lngShares =
        unevenShares(jitter, legs - northSouthLegs, to.lng - from.lng);

    std::vector<LatLng> route{from};
    LatLng corner = from;
    for (int leg = 0; leg < legs; ++leg) {
        const bool northSouth = (leg % 2 == 0) == northSouthFirst;
        const LatLng start = corner;
        if (northSouth)
            corner.lat += latShares[static_cast<std::size_t>(leg / 2)];
        else
            corner.lng += lngShares[static_cast<std::size_t>(leg / 2)];
        if (leg == legs - 1)
            corner = to;  // exactly, whatever the sums rounded to
        // Points spaced unevenly along the leg, each a little off its line, like a road.
        const double length = std::abs(corner.lat - start.lat) + std::abs(corner.lng - start.lng);
        const int steps = 5 + jitter.below(5);
        for (int step = 1; step < steps; ++step) {
            const double t = (step + jitter.between(-0.3, 0.3)) / steps;
            const double aside = jitter.between(-0.03, 0.03) * length;
            LatLng point{start.lat + (corner.lat - start.lat) * t,
                         start.lng + (corner.lng - start.lng) * t};
            (northSouth ? point.lng : point.lat) += aside;
            route.push_back(clamped(point));
        }
        route.push_back(corner);
    }
    return route;
}

std::string directionsAnswer(LatLng from, LatLng to) {
    std::string points;
    for (char c : encodePolyline(roadLikeRoute(from, to))) {
        if (c == '\\')
            points += '\\';  // such answers escape their backslashes
        points += c;
    }
    return "{polylines:[{id:\"route0\",points:\"" + points + "\"}]}";
}

std::optional<std::pair<LatLng, LatLng>> parseDirectionsQuery(std::string_view saddr,
                                                              std::string_view daddr) {
    const auto from = parseLatLng(saddr);
    const auto to = parseLatLng(daddr);
    if (!from || !to)
        return std::nullopt;
    return std::pair{*from, *to};
}

}  // namespace demo
