// The directions answer: polyline encoding, the route along the street grid, the answer
// text as the app reads it, and the strict reading of the request's two points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <span>

#include "tests/demo_service/running_service.h"
#include "tests/demo_service/street_checks.h"
#include "tools/demo-service/directions.h"
#include "tools/demo-service/street_grid.h"

namespace {

using demo::LatLng;
using namespace demo::testing::streets;

// The published decoding, written independently of the encoder under test.
std::vector<LatLng> decodePolyline(const std::string& text) {
    // Values are read in pairs, latitude then longitude, each a difference from the previous
    // point, summed and scaled by 1e-5; text that ends after a latitude throws while reading the
    // longitude.
    std::vector<LatLng> points;
    std::size_t index = 0;
    long long lat = 0, lng = 0;
    // Reads one value: each character minus 63 gives a chunk whose low 5 bits are added, lowest
    // first, and whose 0x20 bit says another chunk follows. The lowest bit of the result is the
    // sign: "\" is 92, giving chunk 29, which is odd, so the value is ~14, that is -15.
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
    // Takes the first points:"..." with no quote inside; the "<no match>" mark starts with '<',
    // below 63, so it can never equal an encoding.
    std::smatch match;
    if (!std::regex_search(answer, match, std::regex("points:\"([^\"]*)\"")))
        return "<no match>";
    std::string points;
    const std::string escaped = match[1];
    // Two backslashes in a row are copied once and the second is skipped; a lone backslash is
    // kept.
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
        // Encoding rounds to the fifth decimal, an error of at most 0.5e-5, so 0.6e-5 leaves room
        // for floating-point error.
        EXPECT_NEAR(actual[i].lat, expected[i].lat, 0.6e-5) << "point " << i;
        EXPECT_NEAR(actual[i].lng, expected[i].lng, 0.6e-5) << "point " << i;
    }
}

struct Trip {
    const char* name;
    LatLng from, to;
};

// The trips start and end on and off the streets, turn corners, reach in or out of the grid and
// include one that goes nowhere; index 3 and index 8 are used on their own below.
const Trip kTrips[] = {
    {"van's start to the north-east", {48.1372, 11.5756}, {48.1805, 11.6306}},
    {"between streets to between streets", {48.1012, 11.5301}, {48.1633, 11.6021}},
    {"south-west, off the street", {48.1701, 11.6102}, {48.1112, 11.5222}},
    {"along one street", {48.1355, 11.5300}, {48.1355, 11.6100}},
    {"crossing to crossing", {48.1175, 11.5703}, {48.1625, 11.5904}},
    {"from outside the grid", {48.0900, 11.5000}, {48.1400, 11.5800}},
    {"to outside the grid", {48.1400, 11.5800}, {48.2000, 11.6500}},
    {"around the corner", {48.1353, 11.5702}, {48.1380, 11.5769}},
    {"nowhere to go", {48.1372, 11.5756}, {48.1372, 11.5756}},
};

// Far from the grid: no streets to follow.
const Trip kOutsideTrips[] = {
    {"city", {52.520008, 13.404954}, {52.516275, 13.377704}},
    {"southern", {-33.868820, 151.209296}, {-33.891, 151.2769}},
    {"across the equator and the meridian", {0.004, -0.003}, {-0.0021, 0.0045}},
    {"a short step south", {45.0, 7.0}, {44.99985, 7.0001}},
};

std::vector<LatLng> routeOfAnswer(const Trip& trip) {
    // Goes through the answer text as the app reads it, so a mistake in the escaping shows up as a
    // wrong route.
    return decodePolyline(pointsOfAnswer(demo::directionsAnswer(trip.from, trip.to)));
}

TEST(PolylineEncoding, MatchesThePublishedExample) {
    EXPECT_EQ(demo::encodePolyline({{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}),
              "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    // An empty route encodes to an empty string.
    EXPECT_EQ(demo::encodePolyline({}), "");
    // A step of -0.00015 is the one-character value "\".
    EXPECT_EQ(demo::encodePolyline({{0, 0}, {-0.00015, 0}}), "??\\?");
}

TEST(PolylineEncoding, DecodesBackWithinPrecision) {
    for (const auto& trips : {std::span<const Trip>(kTrips), std::span<const Trip>(kOutsideTrips)})
        for (const Trip& trip : trips) {
            SCOPED_TRACE(trip.name);
            const std::vector<LatLng> route = grid.route(trip.from, trip.to);
            expectNear(decodePolyline(demo::encodePolyline(route)), route);
        }
    // Values near the limits of the range need the most chunks per value.
    const std::vector<LatLng> extremes{{89.99999, 179.99999}, {-89.99999, -179.99999}, {0, 0}};
    expectNear(decodePolyline(demo::encodePolyline(extremes)), extremes);
}

TEST(StreetRoute, GoesOntoTheNearestStreetAlongStreetsAndOffToTheDestination) {
    for (const Trip& trip : kTrips) {
        SCOPED_TRACE(trip.name);
        const std::vector<LatLng> route = routeOfAnswer(trip);
        ASSERT_GE(route.size(), 2u);
        // A trip that starts where it ends still gets two points.
        if (trip.from.lat == trip.to.lat && trip.from.lng == trip.to.lng) {
            EXPECT_EQ(route.size(), 2u);
            continue;
        }
        EXPECT_TRUE(near(route.front().lat, trip.from.lat) &&
                    near(route.front().lng, trip.from.lng));
        EXPECT_TRUE(near(route.back().lat, trip.to.lat) && near(route.back().lng, trip.to.lng));
        // The part along the streets, between the legs on and off them when those are needed.
        const bool startsOnStreet = streetDistance(trip.from) < 0.5;
        const bool endsOnStreet = streetDistance(trip.to) < 0.5;
        const std::size_t first = startsOnStreet ? 0 : 1;
        const std::size_t last = route.size() - (endsOnStreet ? 1 : 2);
        ASSERT_LE(first, last);
        if (!startsOnStreet) {
            // The leg onto the street may be at most 1.5 metres longer than the distance to the
            // nearest street.
            EXPECT_LE(demo::metresBetween(trip.from, route[1]), streetDistance(trip.from) + 1.5);
        }
        if (!endsOnStreet) {
            EXPECT_LE(demo::metresBetween(trip.to, route[last]), streetDistance(trip.to) + 1.5);
        }

        double driven = 0;
        // Every leg from first to last must run along one street, and their lengths add up to
        // driven.
        for (std::size_t i = first; i < last; ++i) {
            EXPECT_TRUE(legOnStreet(route[i], route[i + 1]))
                << "leg " << i << ": " << route[i].lat << "," << route[i].lng << " to "
                << route[i + 1].lat << "," << route[i + 1].lng;
            driven += demo::metresBetween(route[i], route[i + 1]);
        }
        // Turns only at crossings.
        for (std::size_t i = first + 1; i < last; ++i)
            EXPECT_TRUE(rowAt(route[i].lat) && columnAt(route[i].lng)) << "point " << i;
        // No detours: at most a block more than the way straight along the streets.
        const double blocks = std::abs(route[first].lat - route[last].lat) * 111'320 +
                              std::abs(route[first].lng - route[last].lng) * 74'300;
        // blocks turns the degree differences between the ends of the street part into metres
        // along the two directions; driven may exceed it by 2 * 520 at most.
        EXPECT_LE(driven, blocks + 2 * 520) << "driven " << driven;
    }
}

TEST(StreetRoute, AlongOneStreetGoesStraight) {
    // On one street the route has no turn and no legs on or off, just its two ends.
    const auto route = grid.route({48.1355, 11.5300}, {48.1355, 11.6100});
    ASSERT_EQ(route.size(), 2u);
}

TEST(StreetRoute, FarFromTheGridMakesTwoStraightLegs) {
    for (const Trip& trip : kOutsideTrips) {
        SCOPED_TRACE(trip.name);
        // Far from the grid the route goes north or south first: from, a corner at to's latitude
        // and from's longitude, then to. The points come straight from grid.route, so they are
        // compared exactly.
        const auto route = grid.route(trip.from, trip.to);
        ASSERT_EQ(route.size(), 3u);
        EXPECT_EQ(route[0].lat, trip.from.lat);
        EXPECT_EQ(route[0].lng, trip.from.lng);
        EXPECT_EQ(route[1].lat, trip.to.lat);
        EXPECT_EQ(route[1].lng, trip.from.lng);
        EXPECT_EQ(route[2].lat, trip.to.lat);
        EXPECT_EQ(route[2].lng, trip.to.lng);
    }
}

TEST(StreetRoute, IsTheSameForTheSameTrip) {
    const Trip& trip = kTrips[1];
    // Two routes for one trip must encode to the same text.
    EXPECT_EQ(demo::encodePolyline(grid.route(trip.from, trip.to)),
              demo::encodePolyline(grid.route(trip.from, trip.to)));
}

TEST(DirectionsAnswer, YieldsTheEncodedRouteTheWayTheAppReadsIt) {
    bool sawBackslash = false;
    for (const auto& trips : {std::span<const Trip>(kTrips), std::span<const Trip>(kOutsideTrips)})
        for (const Trip& trip : trips) {
            SCOPED_TRACE(trip.name);
            // The expected text is the encoding of the route for this trip, so the answer must
            // give it back unchanged once unescaped.
            const std::string encoded = demo::encodePolyline(grid.route(trip.from, trip.to));
            const std::string answer = demo::directionsAnswer(trip.from, trip.to);
            EXPECT_EQ(pointsOfAnswer(answer), encoded);
            if (encoded.find('\\') != std::string::npos) {
                sawBackslash = true;
                // The answer writes each backslash of the encoding twice; this count requires that
                // no other backslash appears in the answer.
                EXPECT_EQ(std::count(answer.begin(), answer.end(), '\\'),
                          2 * std::count(encoded.begin(), encoded.end(), '\\'));
            }
        }
    // At least one trip's encoding must hold a backslash, so the escaping is really tested.
    EXPECT_TRUE(sawBackslash) << "no trip exercises the escaping";
}

// The length tests hold the app's figure against is that of the answer the app reads.
TEST(DirectionsAnswer, ItsLengthIsThatOfTheRouteItHolds) {
    for (const auto& trips : {std::span<const Trip>(kTrips), std::span<const Trip>(kOutsideTrips)})
        for (const Trip& trip : trips) {
            SCOPED_TRACE(trip.name);
            // The route is read back from the answer, so its leg lengths are measured on rounded
            // points.
            const std::vector<LatLng> route = routeOfAnswer(trip);
            double legs = 0;
            for (std::size_t i = 1; i < route.size(); ++i)
                legs += demo::metresBetween(route[i - 1], route[i]);
            // Each point is within half a unit of the fifth decimal, under a metre away.
            EXPECT_NEAR(demo::directionsRouteMetres(trip.from, trip.to), legs, 1.0 * route.size());
        }
    const Trip& street = kTrips[3];
    // A trip along one street is a straight route, so its length equals the distance between its
    // ends.
    EXPECT_DOUBLE_EQ(demo::directionsRouteMetres(street.from, street.to),
                     demo::metresBetween(street.from, street.to));
    // A trip to its own start has length 0.
    EXPECT_EQ(demo::directionsRouteMetres(kTrips[8].from, kTrips[8].to), 0);
}

TEST(DirectionsQuery, ReadsTwoPlainLatLngPairsOnly) {
    struct Case {
        const char* saddr;
        const char* daddr;
        bool valid;
    };
    // Accepted: numbers with an optional minus and decimals, and the bounds of 90 and 180
    // themselves. Refused: an empty side, one or three numbers, letters, trailing text, spaces, a
    // plus sign, an exponent, nan, inf and values past the bounds.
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
        // ASSERT stops at the first case that parses the wrong way, and SCOPED_TRACE names it.
        ASSERT_EQ(parsed.has_value(), c.valid);
    }
    // saddr becomes first and daddr second, each read as latitude then longitude.
    const auto parsed = demo::parseDirectionsQuery("-33.868820,151.209296", "0.5,-0.25");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(parsed->first.lat, -33.868820);
    EXPECT_DOUBLE_EQ(parsed->first.lng, 151.209296);
    EXPECT_DOUBLE_EQ(parsed->second.lat, 0.5);
    EXPECT_DOUBLE_EQ(parsed->second.lng, -0.25);
}

// directions-fail: the directions answer is an HTTP 500; without it, the route.
TEST(DirectionsFault, DirectionsFailAnswersAServerError) {
    const std::string trip =
        "/maps?output=dragdir&saddr=48.137200,11.575600&daddr=48.176000,11.630600";
    // Runs the same request once with no fault and once with directions-fail, each against a new
    // service in its own directory.
    for (const char* fault : {"", "directions-fail"}) {
        SCOPED_TRACE(fault);
        demo::testing::TempDir dir;
        demo::testing::RunningService service(dir.path(), fault);
        auto answer = service.get(trip);
        ASSERT_TRUE(answer);
        const bool failing = std::string(fault) == "directions-fail";
        // The failing service answers 500 with no points; the other answers 200 with them.
        EXPECT_EQ(answer->status, failing ? 500 : 200);
        EXPECT_EQ(answer->body.find("points:\"") != std::string::npos, !failing) << answer->body;
    }
}

}  // namespace
