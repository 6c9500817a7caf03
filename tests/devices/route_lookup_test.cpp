// The route lookup: the polyline decoder against published vectors and malformed point
// strings, and the directions fetch on the headless runtime (URL, answer reading, failures).

#include "devices/route_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/scope.h"
#include "tests/devices/polyline_vectors.h"

namespace {

using platform::ui::Coordinate2D;

std::vector<Coordinate2D> decode(std::string encoded) {
    return decodePolyLine(encoded);
}

// Published vectors, each coordinate compared exactly with the float nearest the
// published value (what passing through a float gives) and within 1e-5 of the value.
TEST(PolylineDecoderTest, PublishedVectors) {
    for (const polyline_vectors::Vector& v : polyline_vectors::kPublished) {
        SCOPED_TRACE(v.encoded);
        const auto points = decode(v.encoded);
        ASSERT_EQ(points.size(), v.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(points[i].latitude, v.points[i].latitude, 1e-5);
            EXPECT_NEAR(points[i].longitude, v.points[i].longitude, 1e-5);
            EXPECT_EQ(points[i].latitude, static_cast<float>(v.points[i].latitude));
            EXPECT_EQ(points[i].longitude, static_cast<float>(v.points[i].longitude));
        }
    }
    // Where the float shows: 54.07026 itself is not what comes out.
    EXPECT_NE(decode("cr_iI}co{@?dB").at(0).latitude, 54.07026);
}

// A maps utility library's 21-point route; it holds three single backslashes.
const std::string kTwentyOnePoints =
    R"(_cqeFf~cjVf@p@fA}AtAoB`ArAx@hA`GbIvDiFv@gAh@t@X\|@z@`@Z\Xf@Vf@VpA\tATJ@NBBkC)";

TEST(PolylineDecoderTest, DoubledBackslashesDecodeAsSingleOnes) {
    const auto points = decode(kTwentyOnePoints);
    ASSERT_EQ(points.size(), 21u);
    EXPECT_NEAR(points.front().latitude, 37.776, 1e-5);
    EXPECT_NEAR(points.front().longitude, -122.41396, 1e-5);
    EXPECT_NEAR(points.back().latitude, 37.76953, 1e-5);
    EXPECT_NEAR(points.back().longitude, -122.41488, 1e-5);

    std::string doubled;
    for (char c : kTwentyOnePoints) {
        doubled += c;
        if (c == '\\')
            doubled += c;
    }
    ASSERT_EQ(doubled.size(), kTwentyOnePoints.size() + 3);
    EXPECT_EQ(decodePolyLine(doubled), points);
    EXPECT_EQ(doubled, kTwentyOnePoints);  // collapsed in place
}

TEST(PolylineDecoderTest, BackslashPairsCollapseLeftToRight) {
    struct Case {
        std::string text, collapsed;
    };
    const Case cases[] = {
        {R"(\)", R"(\)"},
        {R"(\\)", R"(\)"},
        {R"(\\\)", R"(\\)"},
        {R"(\\\\)", R"(\\)"},
        {R"(a\\b\c\\\\\d)", R"(a\b\c\\\d)"},
    };
    for (Case c : cases) {
        decodePolyLine(c.text);
        EXPECT_EQ(c.text, c.collapsed);
    }
}

// Where a point string goes wrong, the points before stay and nothing more is read.
TEST(PolylineDecoderTest, MalformedStringsKeepThePointsBefore) {
    const std::string threePoints = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";
    struct Case {
        const char* name;
        std::string encoded;
        std::size_t points;
    };
    const Case cases[] = {
        {"cut inside a latitude", threePoints.substr(0, 20), 2},
        {"cut between latitude and longitude", threePoints.substr(0, 22), 2},
        {"cut inside a longitude", threePoints.substr(0, 26), 2},
        {"a lone value", "`~oia@", 0},
        {"7 characters: the longest value", "~~~~~~??", 1},
        {"8 characters: decoding ends", "~~~~~~~??", 0},
        {"an endless value after a point", "_p~iF~ps|U" + std::string(40, '~') + "????", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.encoded).size(), c.points);
    }
    // The longest value: 30 bits of ones and a last zero chunk, an odd result.
    EXPECT_EQ(decode("~~~~~~??").at(0).latitude, static_cast<float>(-(1 << 29) * 0.00001));
}

// From '?' (63) to '^' (94) a character ends its value; from '_' (95) on it carries on.
TEST(PolylineDecoderTest, CharactersFrom95OnContinueAValue) {
    // The one-character values of the format's sign folding: 0, -1, 1, -2, 2, ... -16, in
    // steps of 1e-5 degrees ('?' is the zero step, "?A?@" goes 1 up and 1 back).
    const std::string ends = "?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^";
    const int steps[] = {0, -1, 1, -2,  2,  -3,  3,  -4,  4,  -5,  5,  -6,  6,  -7,  7,  -8,
                         8, -9, 9, -10, 10, -11, 11, -12, 12, -13, 13, -14, 14, -15, 15, -16};
    ASSERT_EQ(ends.size(), std::size(steps));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(ends[i]);
        // The character then '?': a whole point.
        const auto points = decode(std::string{ends[i], '?'});
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].latitude, static_cast<float>(steps[i] * 0.00001));
        EXPECT_EQ(points[0].longitude, 0.0);
    }
    for (int c = 95; c <= 126; ++c) {
        SCOPED_TRACE(c);
        // A value cut short: no point.
        EXPECT_TRUE(decode(std::string{static_cast<char>(c), '?'}).empty());
    }
    // Bytes above 0x7f count as their code minus 63: they carry on too.
    EXPECT_TRUE(decode("\x80?").empty());
    ASSERT_EQ(decode("\x80??").size(), 1u);
    EXPECT_EQ(decode("\x80??")[0].latitude, static_cast<float>(-0.00001));  // chunk 1: -1
}

class RouteLookupTest : public ::testing::Test {
  protected:
    // Looks the route up on a worker, as the map screen does; the points land in `route`
    // and the virtual time they came at in `routeTime`.
    void lookUp(Coordinate2D from, Coordinate2D to) {
        scope.startWorker([this, from, to](platform::WorkerContext& job) {
            auto points = calculateRoutesFrom(job, kBase, from, to);
            job.post([this, points = std::move(points)] {
                route = points;
                routeTime = runtime.runLoop().now();
            });
        });
    }

    static constexpr const char* kBase = "http://127.0.0.1:9/";
    platform::headless::HeadlessRuntime runtime;
    platform::Scope scope;
    std::optional<std::vector<Coordinate2D>> route;
    double routeTime = -1;
};

TEST_F(RouteLookupTest, AsksForBothEndsWithSixDecimals) {
    lookUp({44.4, -0.0000004}, {-33.86882, 151.2092956});
    runtime.advance(1);
    const auto requests = runtime.network().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url,
              "http://127.0.0.1:9/maps?output=dragdir&saddr=44.400000,-0.000000"
              "&daddr=-33.868820,151.209296");
}

TEST_F(RouteLookupTest, ReadsTheFirstPointStringOfTheAnswer) {
    std::string doubled;
    for (char c : kTwentyOnePoints) {
        doubled += c;
        if (c == '\\')
            doubled += "\\";
    }
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::size_t points;
    };
    const Case cases[] = {
        {"among other text", 200,
         "{tooltipHtml:\" (1.2 "
         "km)\",polylines:[{id:\"route0\",points:\"_p~iF~ps|U_ulLnnqC_mqNvxq`@\","
         "levels:\"B?B\"},{points:\"??\"}]}",
         3},
        {"backslashes doubled by the answer", 200, "points:\"" + doubled + "\"", 21},
        {"an error status's body is no route", 500, "points:\"??\"", 0},
        {"nor a redirect's", 302, "points:\"??\"", 0},
        {"the largest body read", 200,
         "points:\"??\"" + std::string(kMostDirectionsBytes - 11, ' '), 1},
        {"a larger one fails", 200, "points:\"??\"" + std::string(kMostDirectionsBytes - 10, ' '),
         0},
        {"empty point string", 200, "points:\"\",points:\"??\"", 0},
        {"no closing quote", 200, "points:\"_p~iF~ps|U and no more", 0},
        {"no pattern", 200, "{status:\"ZERO_RESULTS\"}", 0},
        {"points without the colon", 200, "points \"??\"", 0},
        {"not text", 200, "points:\"??\"\xff", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route.reset();
        runtime.network().replyOnce("output=dragdir", {.status = c.status, .body = c.body});
        lookUp({1, 2}, {3, 4});
        runtime.advance(1);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->size(), c.points);
    }
}

TEST_F(RouteLookupTest, FailedFetchGivesAnEmptyRouteAndLogsNothing) {
    lookUp({1, 2}, {3, 4});  // no rule: the service cannot be reached
    runtime.advance(1);
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->empty());
    EXPECT_TRUE(runtime.log().lines().empty());
    EXPECT_EQ(runtime.network().requests().at(0).outcome,
              platform::headless::ScriptedNetwork::Outcome::Failed);
}

TEST_F(RouteLookupTest, GivesUpAfterTwentySeconds) {
    runtime.network().reply("output=dragdir", {.body = "points:\"??\"", .delay = 25});
    runtime.advance(5);
    lookUp({1, 2}, {3, 4});
    runtime.advance(19.9);
    EXPECT_FALSE(route);
    runtime.advance(0.2);
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->empty());
    EXPECT_DOUBLE_EQ(routeTime, 25);
}

}  // namespace
