#include "devices/route_length.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

using platform::ui::Coordinate2D;

namespace {

// The mean radius of the WGS-84 ellipsoid, (2a + b) / 3.
constexpr double kMeanEarthRadiusMetres = 6371008.8;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

std::string fixed(double value, int decimals) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

}  // namespace

double greatCircleMetres(Coordinate2D from, Coordinate2D to) {
    const double sinHalfLat = std::sin(radians(to.latitude - from.latitude) / 2);
    const double sinHalfLng = std::sin(radians(to.longitude - from.longitude) / 2);
    const double h = sinHalfLat * sinHalfLat + std::cos(radians(from.latitude)) *
                                                   std::cos(radians(to.latitude)) * sinHalfLng *
                                                   sinHalfLng;
    // Rounding may lift h a hair above 1 for points opposite each other.
    return 2 * kMeanEarthRadiusMetres * std::asin(std::sqrt(std::min(h, 1.0)));
}

double routeLengthMetres(const std::vector<Coordinate2D>& points) {
    double metres = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        metres += greatCircleMetres(points[i - 1], points[i]);
    return metres;
}

std::string routeLengthText(double metres) {
    // Rounded to tenths first, so 9.96 km reads "10 km" and never "10.0 km".
    const double tenths = std::round(metres / 100);
    if (tenths < 100)
        return fixed(tenths / 10, 1) + " km";
    return fixed(std::round(metres / 1000), 0) + " km";
}
