// The data the service starts with, and how its world changes with time.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "service/endpoints.h"
#include "service/xml_parser.h"
#include "tests/demo_service/running_service.h"
#include "tests/demo_service/street_checks.h"
#include "tools/demo-service/time_text.h"
#include "tools/demo-service/world.h"

namespace demo {
namespace {

using testing::fileText;
using testing::ManualClock;
using testing::TempDir;
namespace streets = testing::streets;

// Each call reads the shipped seed afresh from the directory named by the DEMO_SERVICE_SOURCE_DIR
// macro.
Seed shippedSeed() {
    return loadSeed(std::filesystem::path(DEMO_SERVICE_SOURCE_DIR) / "data/demo.json");
}

// The device list's status classes, by age.
std::string ageClass(const DeviceState& state) {
    // No age gives "never seen", under 30 s gives "active", and up to 86400 s inclusive gives
    // "seen seconds ago". For example, 86400 is still "seen seconds ago", while 86401 is "seen
    // days ago".
    if (!state.age)
        return "never seen";
    if (*state.age < 30)
        return "active";
    return *state.age <= 86400 ? "seen seconds ago" : "seen days ago";
}

TEST(ShippedDataTest, CoversWhatTheAppShows) {
    Seed seed = shippedSeed();
    std::map<std::string, std::size_t> deviceCount;
    std::set<std::string> classes;
    std::set<bool> fixes;
    int silent = 0;
    for (const auto& account : seed.accounts) {
        deviceCount[account.name] = account.devices.size();
        for (const auto& device : account.devices) {
            // Start and now both 0, so the state is the one seeded.
            DeviceState state = deviceStateAt(device, 0, 0);
            classes.insert(ageClass(state));
            // Records only whether a fix age exists; both cases must occur across all devices.
            fixes.insert(state.gpsAge.has_value());
            EXPECT_GE(device.serial.size(), 11u) << device.serial;
            silent += static_cast<int>(device.silentCameras.size());
        }
    }
    EXPECT_EQ(deviceCount["demo"], 3u);
    EXPECT_EQ(deviceCount["solo"], 1u);
    EXPECT_EQ(classes,
              (std::set<std::string>{"active", "seen seconds ago", "seen days ago", "never seen"}));
    EXPECT_EQ(fixes, (std::set<bool>{false, true}));
    // Exactly one silent camera across every device of every account.
    EXPECT_EQ(silent, 1);
}

TEST(ShippedDataTest, UnitsWithAPositionStandOnStreets) {
    int placed = 0;
    for (const auto& account : shippedSeed().accounts)
        for (const auto& device : account.devices) {
            if (!device.position)
                continue;
            ++placed;
            EXPECT_TRUE(StreetGrid::munich().covers(*device.position)) << device.title;
            // Taken 1000 s after a start at 0. The unit must have a position then, even if it
            // moved.
            const auto state = deviceStateAt(device, 0, 1000);
            ASSERT_TRUE(state.position);
            // The same point at both ends asks only whether that point lies on a row or column
            // street of the grid.
            EXPECT_TRUE(streets::legOnStreet(*state.position, *state.position)) << device.title;
        }
    EXPECT_EQ(placed, 3);
}

TEST(ShippedDataTest, ClipsMakeFullAndPartialMoments) {
    // Grouped as the app's four-camera list groups them: within 34 s of a moment's first clip.
    std::set<std::size_t> momentSizes;
    for (const auto& account : shippedSeed().accounts) {
        // Moments are keyed by device and by the secondsAgo of their first clip; each holds the
        // set of its cameras, so a repeated camera counts once.
        std::map<std::pair<std::string, double>, std::set<int>> moments;
        for (const auto& clip : account.clips) {
            // A linear search for a moment of the same device within 35 s of its first clip.
            // Because the test is strictly < 35, 34 s joins the moment and 35 s starts a new one.
            auto moment = std::find_if(moments.begin(), moments.end(), [&](const auto& m) {
                return m.first.first == clip.deviceId &&
                       std::abs(m.first.second - clip.secondsAgo) < 35;
            });
            if (moment == moments.end())
                moment = moments.insert({{clip.deviceId, clip.secondsAgo}, {}}).first;
            moment->second.insert(clip.cam);
        }
        for (const auto& [start, cams] : moments)
            momentSizes.insert(cams.size());
    }
    EXPECT_TRUE(momentSizes.count(4));
    // At least one partial moment must exist next to a full one.
    EXPECT_TRUE(momentSizes.count(1) || momentSizes.count(2) || momentSizes.count(3));
}

TEST(DeviceStateTest, AgesAndPositionsFollowTheClock) {
    DeviceSeed reporting;
    reporting.position = LatLng{48.0, 11.0};
    reporting.lastSeen = 0;
    // The reporting unit reports every 10 s, with its fix 2 s older than its report. The parked
    // unit was last seen 420 s before the start and sets no reporting interval.
    reporting.reportEvery = 10;
    reporting.fixBeforeSeen = 2;
    reporting.roamRadius = 0.01;
    DeviceSeed parked;
    parked.position = LatLng{48.1, 11.1};
    parked.lastSeen = 420;

    const double started = 1'800'000'000;
    for (double later : {0.0, 7.0, 30.0, 3600.0}) {
        DeviceState state = deviceStateAt(reporting, started, started + later);
        ASSERT_TRUE(state.age);
        // At every offset, the last report is less than one interval old, and the fix age trails
        // it by exactly 2.
        EXPECT_LT(*state.age, 10) << later;
        EXPECT_EQ(state.gpsAge, *state.age + 2);

        DeviceState idle = deviceStateAt(parked, started, started + later);
        // The parked unit ages one for one: after 3600 s it reads 4020, with no fix age and an
        // unchanged latitude.
        EXPECT_EQ(idle.age, 420 + static_cast<std::int64_t>(later));
        EXPECT_FALSE(idle.gpsAge);
        EXPECT_EQ(idle.position->lat, 48.1);
    }
    auto here = deviceStateAt(reporting, started, started).position;
    auto there = deviceStateAt(reporting, started, started + 30).position;
    EXPECT_NE(std::pair(here->lat, here->lng), std::pair(there->lat, there->lng));
}

class WorldTest : public ::testing::Test {
  protected:
    World makeWorld() {
        // Each World loads the shipped seed and keeps created accounts in this test's
        // accounts.json, on the manual clock. The first callback collects each placed clip; the
        // second adds one "token: message" entry per token.
        return World(shippedSeed(), dir.path() / "accounts.json", clock.clock(), {},
                     {[this](const Clip& clip) { placed.push_back(clip); },
                      [this](const std::set<std::string>& tokens, const std::string& message) {
                          for (const auto& token : tokens)
                              pushed.push_back(token + ": " + message);
                      }});
    }

    TempDir dir;
    ManualClock clock;
    std::vector<Clip> placed;
    std::vector<std::string> pushed;
};

TEST_F(WorldTest, SignsInByNameOrEmailInAnyLetterCase) {
    World world = makeWorld();
    for (const char* user : {"demo", "DEMO", "demo@example.com", "Demo@Example.com"})
        EXPECT_EQ(world.signIn(user, "demo"), "demo") << user;
    // The password is matched in its own letter case, and an empty login fails.
    EXPECT_FALSE(world.signIn("demo", "DEMO"));
    EXPECT_FALSE(world.signIn("", ""));
}

TEST_F(WorldTest, CreatedAccountsAreKeptWithASaltedHashInPlaceOfThePassword) {
    {
        // This World lives in a block, so it is gone before the file is read.
        World world = makeWorld();
        // An empty string from createAccount means success.
        ASSERT_EQ(
            world.createAccount({"ann", "", "", "", "", "", "ann@example.com", "s3cret", "0"}), "");
        ASSERT_EQ(
            world.createAccount({"bob", "", "", "", "", "", "bob@example.com", "s3cret", "0"}), "");
    }
    const std::string file = fileText(dir.path() / "accounts.json");
    EXPECT_EQ(file.find("s3cret"), std::string::npos) << file;
    const auto accounts = nlohmann::json::parse(file);
    ASSERT_EQ(accounts.size(), 2u);
    // The same password for two accounts must still give different salts and hashes.
    EXPECT_NE(accounts[0]["password"]["salt"], accounts[1]["password"]["salt"]);
    EXPECT_NE(accounts[0]["password"]["hash"], accounts[1]["password"]["hash"]);

    // A new World reads the same file; ann signs in, and a wrong password for bob is refused.
    World restarted = makeWorld();
    EXPECT_EQ(restarted.signIn("ann", "s3cret"), "ann");
    EXPECT_FALSE(restarted.signIn("bob", "s3cret2"));
}

TEST_F(WorldTest, EveryListedClipIsPlaced) {
    World world = makeWorld();
    // Clips placed while the World was built must match both accounts' listed clips one for one.
    EXPECT_EQ(placed.size(), world.videos("demo").size() + world.videos("solo").size());
}

// The seeded moments are dated by the start, within the day before it, as a live account's
// latest clips are; a seeded alert and a moment seeded at its minute share its second.
TEST_F(WorldTest, SeededMomentsLieWithinTheDayBeforeTheStart) {
    std::vector<std::int64_t> firstAges;
    // The .75 start checks that ages are counted from the start's whole second. The clock advance
    // accumulates across the two runs.
    for (double laterStart : {0.0, 1'000'000.75}) {
        SCOPED_TRACE(laterStart);
        clock.advance(laterStart);
        World world = makeWorld();
        // The start's second; ages are counted from this value, not from the fractional time.
        const auto start = static_cast<std::int64_t>(std::floor(world.now()));
        std::vector<std::int64_t> ages;
        std::set<std::string> names;
        for (const char* account : {"demo", "solo"})
            for (const Clip& clip : world.videos(account)) {
                ages.push_back(start - clip.timestamp);
                names.insert(clipFileName(clip));
            }
        ASSERT_FALSE(ages.empty());
        for (std::int64_t age : ages) {
            EXPECT_GE(age, 0);
            EXPECT_LT(age, 86400);
        }
        EXPECT_EQ(names.size(), ages.size()) << "every clip has a name of its own";
        // The second run must give the same ages, so seeded clips are dated relative to the start,
        // not fixed in time.
        if (firstAges.empty())
            firstAges = ages;
        else
            EXPECT_EQ(ages, firstAges) << "the same ages from a later start";

        std::set<std::string> alertSeconds;
        for (const AlertRecord& alert : world.alerts("demo"))
            alertSeconds.insert(alert.device->serial + " " + utcText(alert.at));
        int clipsAtAnAlert = 0;
        for (const Clip& clip : world.videos("demo"))
            clipsAtAnAlert += alertSeconds.count(clip.unit + " " + utcText(clip.timestamp));
        EXPECT_GE(clipsAtAnAlert, 2) << "seeded alerts with their moments";
    }
}

// Each new alert comes with a moment of its unit from the alert's second on, one clip a
// camera, on the clock the alert's time is told by; accounts without alerts record nothing.
TEST_F(WorldTest, EachNewAlertComesWithAMomentOfItsUnit) {
    clock.advance(0.6);  // a start inside a second: the clip names hold the alert's second
    World world = makeWorld();
    const std::size_t alertsBefore = world.alerts("demo").size();
    const std::size_t soloClips = world.videos("solo").size();
    // Cleared so that only the clips made for the new alerts are counted.
    placed.clear();
    clock.advance(WorldTiming{}.alertInterval * 3);
    world.settle();

    const auto alerts = world.alerts("demo");
    ASSERT_EQ(alerts.size(), alertsBefore + 3);
    // Three alerts times four cameras gives twelve files.
    ASSERT_EQ(placed.size(), 12u) << "the files made before the clips are listed";
    const auto clips = world.videos("demo");
    // The first three listed alerts are taken as the three new ones.
    for (std::size_t i = 0; i < 3; ++i) {
        const AlertRecord& alert = alerts[i];
        SCOPED_TRACE(utcText(alert.at));
        std::map<int, std::string> byCamera;
        // Collects the alert unit's clips in the alert's first four seconds, keyed by camera.
        // Camera 1's clip must fall on the alert's own second.
        for (const Clip& clip : clips)
            if (clip.unit == alert.device->serial && clip.timestamp >= std::floor(alert.at) &&
                clip.timestamp < std::floor(alert.at) + 4)
                byCamera[clip.cam] = utcText(static_cast<double>(clip.timestamp));
        ASSERT_EQ(byCamera.size(), 4u);
        EXPECT_EQ(byCamera[1], utcText(alert.at));
    }
    EXPECT_EQ(world.videos("solo").size(), soloClips);
}

TEST_F(WorldTest, AccountsWithoutADeviceCannotRecord) {
    World world = makeWorld();
    ASSERT_EQ(world.createAccount({"new", "", "", "", "", "", "new@example.com", "pw", "0"}), "");
    EXPECT_EQ(world.requestManualVideo("new"), ManualVideo::NoDevice);
    EXPECT_TRUE(world.devices("new").empty());
}

TEST_F(WorldTest, TheVanDrivesItsCircuitAlongStreetsAtASteadySpeed) {
    World world = makeWorld();
    // Looks the van up by title on each call and throws if it is not listed.
    auto vanPosition = [&] {
        for (const auto& state : world.devices("demo"))
            if (state.device->title == "Delivery Van")
                return *state.position;
        throw std::logic_error("no van");
    };
    // Sampled at its reports, round the 15-minute circuit and a little beyond.
    std::vector<LatLng> seen;
    // 96 samples 10 s apart, covering 0 to 950 s, so sample 90 falls at 900 s.
    for (int report = 0; report <= 95; ++report, clock.advance(10))
        seen.push_back(vanPosition());

    // The box starts inverted, so the first sample sets every side.
    double south = 90, north = -90, west = 180, east = -180;
    std::vector<double> straightSteps;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(streets::legOnStreet(seen[i], seen[i])) << "report " << i;
        south = std::min(south, seen[i].lat);
        north = std::max(north, seen[i].lat);
        west = std::min(west, seen[i].lng);
        east = std::max(east, seen[i].lng);
        if (i == 0)
            continue;
        const double step = metresBetween(seen[i - 1], seen[i]);
        EXPECT_GT(step, 50) << "report " << i << ": it keeps moving";
        // A straight step has both ends on one street. Otherwise the first leg, toward the corner
        // point formed by mixing the two ends' coordinates, must lie along a street.
        if (streets::legOnStreet(seen[i - 1], seen[i]))
            straightSteps.push_back(step);
        else  // round a corner: two legs, one of them along each street
            EXPECT_TRUE(streets::legOnStreet(seen[i - 1], {seen[i - 1].lat, seen[i].lng}) ||
                        streets::legOnStreet(seen[i - 1], {seen[i].lat, seen[i - 1].lng}))
                << "report " << i;
    }
    // At least 80 of the 95 steps must be straight.
    ASSERT_GE(straightSteps.size(), 80u);
    const auto [slowest, fastest] = std::minmax_element(straightSteps.begin(), straightSteps.end());
    // A step that ends within a metre of a corner counts as straight, so allow two.
    EXPECT_NEAR(*slowest, *fastest, 2) << "a steady speed";
    // About 3 km across each way, back where it was after 900 s.
    EXPECT_GT(metresBetween({south, west}, {north, west}), 2000);
    EXPECT_GT(metresBetween({south, west}, {south, east}), 2000);
    EXPECT_NEAR(seen[90].lat, seen[0].lat, 1e-9);
    EXPECT_NEAR(seen[90].lng, seen[0].lng, 1e-9);
}

TEST_F(WorldTest, AlertsArrivePerIntervalAndNoFloodAfterALongPause) {
    World world = makeWorld();
    // T1 belongs to demo and T2 to solo; only demo's token may receive pushes.
    world.rememberToken("demo", "T1");
    world.rememberToken("solo", "T2");
    std::size_t start = world.alerts("demo").size();

    clock.advance(WorldTiming{}.alertInterval * 2);
    world.settle();
    EXPECT_EQ(world.alerts("demo").size(), start + 2);
    ASSERT_EQ(pushed.size(), 2u) << "the solo account has no reporting unit";
    EXPECT_EQ(pushed[0].rfind("T1: ", 0), 0u);
    // Two consecutive alerts differ in type.
    EXPECT_NE(world.alerts("demo")[0].type, world.alerts("demo")[1].type);

    clock.advance(WorldTiming{}.alertInterval * 1000);
    world.settle();
    // After a pause of 1000 intervals, at most six more alerts arrive, not one per interval.
    EXPECT_LE(world.alerts("demo").size(), start + 2 + 6);
}

// location-wild: every answer that carries the van's position (the device lists, its
// location, its alerts) has the wild longitude; the other units keep theirs.
TEST(LocationWildTest, TheVansPositionHasTheWildLongitudeInEveryAnswer) {
    namespace endpoints = service::endpoints;
    const service::Credentials demoUser{"demo", "demo", ""};
    TempDir dir;
    // The mode text given as the second argument switches the service into this variant.
    testing::RunningService service(dir.path(), "location-wild");
    const char* const kVanId = "1001";
    // Collects the longitude texts of each record, keyed by the record's id, and skips records
    // without lng.
    auto longitudes = [&](const std::string& request, const char* element) {
        std::map<std::string, std::set<std::string>> byUnit;
        const XMLResult result = XMLParser().parseXML(service.ask(request), element);
        for (const XMLRecord& record : result.values)
            if (auto lng = record.optional("lng"))
                byUnit[record["id"]].insert(*lng);
        return byUnit;
    };
    // Four answers that carry positions: the device list, the stream request's device list, the
    // van's location and the alerts.
    const std::pair<std::string, const char*> answers[] = {
        {endpoints::listDevices(demoUser), "device"},
        {endpoints::requestStreamingVideo(demoUser, "", 4), "device"},
        {endpoints::locateDevice(demoUser, kVanId), "device"},
        {endpoints::listAlerts(demoUser), "alert"},
    };
    for (const auto& [request, element] : answers) {
        SCOPED_TRACE(request);
        const auto byUnit = longitudes(request, element);
        ASSERT_TRUE(byUnit.contains(kVanId));
        // Compared as exact text in every answer.
        EXPECT_EQ(byUnit.at(kVanId), std::set<std::string>{"377487179.785749"});
        for (const auto& [unit, values] : byUnit) {
            for (const std::string& lng : values) {
                // Every other id's longitude stays within ±180.
                if (unit != kVanId) {
                    EXPECT_LE(std::abs(std::stod(lng)), 180) << unit;
                }
            }
        }
    }
    // Its latitude stays a place on its streets.
    const XMLResult located =
        XMLParser().parseXML(service.ask(endpoints::locateDevice(demoUser, kVanId)), "device");
    ASSERT_EQ(located.values.size(), 1u);
    // Only the longitude is changed; the latitude stays within 0.1 of 48.14.
    EXPECT_NEAR(std::stod(located.values[0]["lat"]), 48.14, 0.1);
}

}  // namespace
}  // namespace demo
