/*
 * Builds the driving-directions answer from the street grid. The request's two points are read as
 * strict decimal "lat,lng" pairs, and StreetGrid::munich() routes between them. For the answer,
 * that route is delta-encoded into polyline text and wrapped in the reply. directionsRouteMetres
 * asks for the same route and adds up its legs, so the answer and the length describe one path.
 */
#include "tools/demo-service/directions.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "tools/demo-service/street_grid.h"

namespace demo {
namespace {

// Coordinates are rounded to 1e-5 degrees before encoding, so 48.137434 becomes 4813743.
constexpr double kPrecision = 1e5;

// Emits five bits per character, low bits first; every character but the last has 0x20 set, and 63
// is added to each. Example: 17 shifts to 34, which gives 'a' (34 | 0x20 is 34, plus 63) and then
// '@' (1 + 63).
void appendValue(std::string& out, std::int64_t value) {
    // The sign goes to the lowest bit so that small negative steps stay short.
    std::uint64_t bits = static_cast<std::uint64_t>(value) << 1;
    // Inverting the shifted value makes -1 encode as 1, i.e. '@', instead of a long run of high
    // bits.
    if (value < 0)
        bits = ~bits;
    while (bits >= 0x20) {
        out += static_cast<char>((0x20 | (bits & 0x1f)) + 63);
        bits >>= 5;
    }
    out += static_cast<char>(bits + 63);
}

// A decimal number within [-limit, limit], the whole text and nothing else.
std::optional<double> parseCoordinate(std::string_view text, double limit) {
    double value = 0;
    const char* end = text.data() + text.size();
    // chars_format::fixed rejects exponents, and from_chars takes no leading '+' or spaces. Empty
    // text fails as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The finiteness check keeps out infinite or NaN spellings that parse. `stop != end` rejects
    // trailing text.
    if (error != std::errc() || stop != end || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

std::optional<LatLng> parseLatLng(std::string_view text) {
    // Only the first comma splits, so a second comma lands in the longitude text and fails it.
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

// Each point is sent as its difference from the previous rounded point, and the first from (0, 0).
// Differencing the rounded values keeps rounding errors from adding up. No points give an empty
// string.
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

std::string directionsAnswer(LatLng from, LatLng to) {
    std::string points;
    // Polyline characters run from 63 to 126, so a backslash (92) can occur and must be doubled.
    for (char c : encodePolyline(StreetGrid::munich().route(from, to))) {
        if (c == '\\')
            points += '\\';  // such answers escape their backslashes
        points += c;
    }
    return "{polylines:[{id:\"route0\",points:\"" + points + "\"}]}";
}

double directionsRouteMetres(LatLng from, LatLng to) {
    const std::vector<LatLng> route = StreetGrid::munich().route(from, to);
    double metres = 0;
    // A route of fewer than two points has no legs and measures 0.
    for (std::size_t i = 1; i < route.size(); ++i)
        metres += metresBetween(route[i - 1], route[i]);
    return metres;
}

std::optional<std::pair<LatLng, LatLng>> parseDirectionsQuery(std::string_view saddr,
                                                              std::string_view daddr) {
    const auto from = parseLatLng(saddr);
    const auto to = parseLatLng(daddr);
    // Both ends must parse. One bad value rejects the whole query.
    if (!from || !to)
        return std::nullopt;
    return std::pair{*from, *to};
}

}  // namespace demo
