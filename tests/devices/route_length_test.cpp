// The route's driving length: the published polyline vectors decoded and measured against
// distances worked out here by another formula, and the text the map shows for a length.

#include "devices/route_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "devices/route_lookup.h"
#include "tests/devices/polyline_vectors.h"

namespace {

using platform::ui::Coordinate2D;

// Vincenty's formula for the great-circle angle on a sphere (an atan2 of the chord's parts,
// sound at every distance), on the same mean radius the app uses.
double vincentySphereMetres(Coordinate2D from, Coordinate2D to) {
    const double toRadians = std::numbers::pi / 180;
    const double lat1 = from.latitude * toRadians, lat2 = to.latitude * toRadians;
    const double dLng = (to.longitude - from.longitude) * toRadians;
    const double across = std::cos(lat2) * std::sin(dLng);
    const double along =
        std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLng);
    const double level =
        std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dLng);
    return 6371008.8 * std::atan2(std::hypot(across, along), level);
}

double vincentyLength(const std::vector<Coordinate2D>& points) {
    double metres = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        metres += vincentySphereMetres(points[i - 1], points[i]);
    return metres;
}

// Each vector decoded as the map decodes a route, measured, and compared with the length
// of its published points: passing the points through a float moves no length by more
// than 0.05 %, within the 0.1 % allowed.
TEST(RouteLengthTest, PublishedVectorsAgreeWithVincentysFormula) {
    for (const polyline_vectors::Vector& v : polyline_vectors::kPublished) {
        SCOPED_TRACE(v.encoded);
        std::string encoded = v.encoded;
        const double expected = vincentyLength(v.points);
        EXPECT_NEAR(routeLengthMetres(decodePolyLine(encoded)), expected, expected * 0.001);
    }
}

// Routes the vectors do not reach: over the date line, over a pole, half the world round,
// a step of a metre's fraction, and a route that doubles back on itself.
TEST(RouteLengthTest, RoutesAtTheEdgesOfTheMap) {
    const struct {
        const char* name;
        std::vector<Coordinate2D> points;
    } routes[] = {
        {"over the date line", {{10, 179.9}, {10, -179.9}}},
        {"over the north pole", {{89, 0}, {89, 180}}},
        {"to the opposite point", {{0, 0}, {0, 180}}},
        {"a few centimetres", {{48.1, 11.5}, {48.1000003, 11.5}}},
        {"there and back", {{48.1, 11.5}, {48.2, 11.6}, {48.1, 11.5}}},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        const double expected = vincentyLength(route.points);
        EXPECT_NEAR(routeLengthMetres(route.points), expected, expected * 0.001);
    }
    EXPECT_EQ(routeLengthMetres({}), 0);
    EXPECT_EQ(routeLengthMetres({{48.1, 11.5}}), 0);
}

TEST(RouteLengthTest, TextOnTheMap) {
    const struct {
        double metres;
        const char* text;
    } cases[] = {
        {0, "0.0 km"},      {49.9, "0.0 km"},       {50, "0.1 km"},   {949, "0.9 km"},
        {950, "1.0 km"},    {3240, "3.2 km"},       {9949, "9.9 km"}, {9950, "10 km"},
        {10000, "10 km"},   {10499, "10 km"},       {10500, "11 km"}, {12345, "12 km"},
        {788907, "789 km"}, {20015115, "20015 km"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeLengthText(c.metres), c.text) << c.metres;
}

}  // namespace
