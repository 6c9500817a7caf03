// The directions answer: polyline encoding, the road-like route, the answer text as the
// app reads it, and the strict reading of the request's two points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "tools/demo-service/directions.h"

namespace {

using demo::LatLng;

// The published decoding, written independently of the encoder under test.
std::vector<LatLng> decodePolyline(const std::string& text) {
    std::vector<LatLng> points;
    std::size_t index = 0;
    long long lat = 0, lng = 0;
    auto readValue = [&]() -> long long {
        long long result = 0;
        int shift = 0;
        int chunk = 0;
        do {
            if (index >= text.size())
                throw std::runtime_error("polyline ends inside a value");
            chunk = text[index++] - 63;
            result |= static_cast<long long>(chunk & 0x1f) << shift;
            shift += 5;
        } while (chunk >= 0x20);
        return (result & 1) ? ~(result >> 1) : (result >> 1);
    };
    while (index < text.size()) {
        lat += readValue();
        lng += readValue();
        points.push_back({lat * 1e-5, lng * 1e-5});
    }
    return points;
}

// What the app does with the answer: the first `points:"..."` capture, each doubled
// backslash taken back to one.
std::string pointsOfAnswer(const std::string& answer) {
    std::smatch match;
    if (!std::regex_search(answer, match, std::regex("points:\"([^\"]*)\"")))
        return "<no match>";
    std::string points;
    const std::string escaped = match[1];
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        points += escaped[i];
        if (escaped[i] == '\\' && i + 1 < escaped.size() && escaped[i + 1] == '\\')
            ++i;
    }
    return points;
}

void expectNear(const std::vector<LatLng>& actual, const std::vector<LatLng>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].lat, expected[i].lat, 0.6e-5) << "point " << i;
        EXPECT_NEAR(actual[i].lng, expected[i].lng, 0.6e-5) << "point " << i;
    }
}

struct Trip {
    const char* name;
    LatLng from, to;
};

const Trip kTrips[] = {
    {"city", {52.520008, 13.404954}, {52.516275, 13.377704}},
    {"southern", {-33.868820, 151.209296}, {-33.891, 151.2769}},
    {"western", {40.712776, -74.005974}, {40.758896, -73.985130}},
    {"across the equator and the meridian", {0.004, -0.003}, {-0.0021, 0.0045}},
    {"long way", {48.8566, 2.3522}, {41.9028, 12.4964}},
    {"same latitude", {10.0, 20.0}, {10.0, 20.3}},
    {"nowhere to go", {45.0, 7.0}, {45.0, 7.0}},
};

TEST(PolylineEncoding, MatchesThePublishedExample) {
    EXPECT_EQ(demo::encodePolyline({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}),
              "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    EXPECT_EQ(demo::encodePolyline({}), "");
    // A step of -0.00015 is the one-character value "\".
    EXPECT_EQ(demo::encodePolyline({{0, 0}, {-0.00015, 0}}), "??\\?");
}

TEST(PolylineEncoding, DecodesBackWithinPrecision) {
    for (const Trip& trip : kTrips) {
        SCOPED_TRACE(trip.name);
        const std::vector<LatLng> route = demo::roadLikeRoute(trip.from, trip.to);
        expectNear(decodePolyline(demo::encodePolyline(route)), route);
    }
    const std::vector<LatLng> extremes{{89.99999, 179.99999}, {-89.99999, -179.99999}, {0, 0}};
    expectNear(decodePolyline(demo::encodePolyline(extremes)), extremes);
}

TEST(RoadLikeRoute, RunsBetweenThePointsWithoutJumps) {
    for (const Trip& trip : kTrips) {
        SCOPED_TRACE(trip.name);
        const std::vector<LatLng> route = demo::roadLikeRoute(trip.from, trip.to);
        ASSERT_GE(route.size(), 20u);
        ASSERT_LE(route.size(), 60u);
        EXPECT_EQ(route.front().lat, trip.from.lat);
        EXPECT_EQ(route.front().lng, trip.from.lng);
        EXPECT_EQ(route.back().lat, trip.to.lat);
        EXPECT_EQ(route.back().lng, trip.to.lng);

        const double dlat = std::abs(trip.to.lat - trip.from.lat);
        const double dlng = std::abs(trip.to.lng - trip.from.lng);
        const double margin = 0.05 * (dlat + dlng) + 1e-12;
        for (std::size_t i = 0; i < route.size(); ++i) {
            EXPECT_GE(route[i].lat, std::min(trip.from.lat, trip.to.lat) - margin) << i;
            EXPECT_LE(route[i].lat, std::max(trip.from.lat, trip.to.lat) + margin) << i;
            EXPECT_GE(route[i].lng, std::min(trip.from.lng, trip.to.lng) - margin) << i;
            EXPECT_LE(route[i].lng, std::max(trip.from.lng, trip.to.lng) + margin) << i;
            if (i > 0) {
                const double step = std::abs(route[i].lat - route[i - 1].lat) +
                                    std::abs(route[i].lng - route[i - 1].lng);
                EXPECT_LE(step, (dlat + dlng) / 3 + 1e-12) << "step to point " << i;
            }
        }
    }
}

TEST(RoadLikeRoute, IsTheSameForTheSameTrip) {
    const Trip& trip = kTrips[0];
    EXPECT_EQ(demo::encodePolyline(demo::roadLikeRoute(trip.from, trip.to)),
              demo::encodePolyline(demo::roadLikeRoute(trip.from, trip.to)));
}

TEST(DirectionsAnswer, YieldsTheEncodedRouteTheWayTheAppReadsIt) {
    bool sawBackslash = false;
    for (const Trip& trip : kTrips) {
        SCOPED_TRACE(trip.name);
        const std::string encoded = demo::encodePolyline(demo::roadLikeRoute(trip.from, trip.to));
        const std::string answer = demo::directionsAnswer(trip.from, trip.to);
        EXPECT_EQ(pointsOfAnswer(answer), encoded);
        if (encoded.find('\\') != std::string::npos) {
            sawBackslash = true;
            EXPECT_EQ(std::count(answer.begin(), answer.end(), '\\'),
                      2 * std::count(encoded.begin(), encoded.end(), '\\'));
        }
    }
    EXPECT_TRUE(sawBackslash) << "no trip exercises the escaping";
}

TEST(DirectionsQuery, ReadsTwoPlainLatLngPairsOnly) {
    struct Case {
        const char* saddr;
        const char* daddr;
        bool valid;
    };
    const Case cases[] = {
        {"52.520008,13.404954", "52.516275,13.377704", true},
        {"-33.868820,-151.209296", "0.000000,0.000000", true},
        {"90,180", "-90,-180", true},
        {"", "1,2", false},
        {"1,2", "", false},
        {"52.5", "1,2", false},
        {"1,2,3", "1,2", false},
        {"abc,2", "1,2", false},
        {"1,2x", "1,2", false},
        {" 1,2", "1,2", false},
        {"1, 2", "1,2", false},
        {"+1,2", "1,2", false},
        {"1e1,2", "1,2", false},
        {"nan,2", "1,2", false},
        {"1,inf", "1,2", false},
        {"90.5,0", "1,2", false},
        {"0,-180.1", "1,2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saddr) + " / " + c.daddr);
        const auto parsed = demo::parseDirectionsQuery(c.saddr, c.daddr);
        ASSERT_EQ(parsed.has_value(), c.valid);
    }
    const auto parsed = demo::parseDirectionsQuery("-33.868820,151.209296", "0.5,-0.25");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(parsed->first.lat, -33.868820);
    EXPECT_DOUBLE_EQ(parsed->first.lng, 151.209296);
    EXPECT_DOUBLE_EQ(parsed->second.lat, 0.5);
    EXPECT_DOUBLE_EQ(parsed->second.lng, -0.25);
}

}  // namespace
