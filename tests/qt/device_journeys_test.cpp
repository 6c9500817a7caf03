// A user's journeys through the devices in the real app against the demo service: the
// device list, a moving device's map with its timed refresh, the route with its length, and
// the map's picture with its tiles, pin and route.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <string>

#include "devices/route_length.h"
#include "devices/route_lookup.h"
#include "tests/qt/demo_service_process.h"
#include "tests/qt/wendle_process.h"
#include "tools/demo-service/directions.h"

namespace {

const std::string kOpenTheList =
    "tap \"List of Devices\"\n"
    "wait-for \"screen: DevicesListViewController\" 30\n"
    "wait-for \"row 0:\" 30\n";

class DeviceJourneys : public ::testing::Test {
  protected:
    qt_testing::ProgramRun run(const std::string& script) {
        return qt_testing::runWendleScript(dir, service, script);
    }

    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service;
};

TEST_F(DeviceJourneys, DemoSeesItsThreeDevices) {
    const auto result = run(qt_testing::kSignInAsDemo + kOpenTheList + "dump\nquit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The van reports every 10 s; the truck was last seen 7 minutes before the start; the
    // trailer never.
    EXPECT_NE(result.out.find("row 0: Delivery Van | Active, \tid: 00:1B:44:11:3A:B7\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("row 1: Service Truck | Seen 4"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" s, \tid: 00:1B:44:11:3A:C2\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("row 2: Trailer North | Never seen, \tid: 00:1B:44:11:3B:05\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("row 3:"), std::string::npos) << result.out;
}

TEST_F(DeviceJourneys, SoloSeesOneDevice) {
    const auto result =
        run("wait-for \"screen: ViewController\" 30\n"
            "fill userNameTxtFld \"solo\"\n"
            "fill passwordTxtFld \"solo\"\n"
            "tap \"Sign In\"\n"
            "wait-for \"screen: MainMenuViewController\" 30\n" +
            kOpenTheList + "dump\nquit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("row 0: Family Car | Seen 2 days ago, \tid: 00:1B:44:12:07:9E\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("row 1:"), std::string::npos) << result.out;
}

TEST_F(DeviceJourneys, TheMovingVanMovesOnItsMapAfterATimedRefresh) {
    // The user turned "Auto Update" on before.
    ASSERT_TRUE(qt_testing::writeSettings(dir, "isAutoUpdate=true\n"));
    // The first answer recentres the map on the located van; the timed refresh 30 s later
    // moves it again, along its street.
    const auto result = run(qt_testing::kSignInAsDemo + kOpenTheList +
                            "tap-row 0\n"
                            "wait-for \"screen: iMapViewController\" 30\n"
                            "wait-for \"callout: GPS Fix\" 30\n"
                            "wait-for \"Serial: WDL7730021A\tSeen\" 30\n"
                            "dump\n"
                            "wait-for-change \"map:\" 45\n"
                            "wait-for \"Serial: WDL7730021A\tSeen\" 30\n"
                            "dump\n"
                            "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto first = result.out.find("map: ");
    const auto second = result.out.find("map: ", first + 1);
    ASSERT_NE(second, std::string::npos) << result.out;
    const auto line = [&](std::size_t at) {
        return result.out.substr(at, result.out.find('\n', at) - at);
    };
    EXPECT_NE(line(first), line(second));
    EXPECT_NE(line(second).find("span 0.2000,0.2000 pins 1"), std::string::npos) << line(second);
}

// Counts the pixels of `image` that `matches`.
template <class Match>
int countPixels(const QImage& image, Match matches) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(image.pixelColor(x, y)))
                ++count;
    return count;
}

TEST_F(DeviceJourneys, TheRouteButtonDrawsTheRouteOverTilesAndPin) {
    const QString picture = dir.filePath("map.png");
    const auto result = run(qt_testing::kSignInAsDemo + kOpenTheList +
                            "tap-row 0\n"
                            "wait-for \"screen: iMapViewController\" 30\n"
                            "wait-for \"Serial: WDL7730021A\tSeen\" 30\n"
                            "tap \"R\"\n"
                            // The length shows once the route is placed, however soon.
                            "wait-for \" km\" 30\n"
                            "dump\n"
                            // Give the tiles of the shown region the time to arrive.
                            "wait 3\n"
                            "screenshot " +
                            picture.toStdString() + "\nquit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_EQ(result.out.find(" route 0\n"), std::string::npos) << result.out;

    QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // Tiles: the street grid draws more than a few colours.
    EXPECT_GT(countPixels(image, [](QColor c) { return c.red() > 200 && c.green() > 200; }), 1000);
    // The green pin.
    EXPECT_GT(
        countPixels(image,
                    [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; }),
        20);
    // The blue route line at half opacity.
    EXPECT_GT(
        countPixels(image,
                    [](QColor c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 40; }),
        100);
}

// The van drives on, so the demo's route is worked out from the very start the app sent, as
// the service logged it: the app's measure of that answer is within 1 % of the demo's own,
// and the label shows it.
TEST(DeviceRouteJourneys, TheVansRouteShowsTheDemosDrivingLength) {
    QTemporaryDir dir;
    const QString accessLog = dir.filePath("access.log");
    qt_testing::DemoServiceProcess service({"--access-log", accessLog});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    qt_testing::kSignInAsDemo + kOpenTheList +
                                        "tap-row 0\n"
                                        "wait-for \"Serial: WDL7730021A\tSeen\" 30\n"
                                        "tap \"R\"\n"
                                        "wait-for \"label: \" 30\n"
                                        "dump\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const auto label = result.out.find("label: ");
    ASSERT_NE(label, std::string::npos) << result.out;
    const std::string shown =
        result.out.substr(label + 7, result.out.find('\n', label) - label - 7);

    QFile log(accessLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    const auto request = lines.indexOf("GET /maps?");
    ASSERT_GE(request, 0) << lines.toStdString();
    const QUrlQuery query(lines.mid(request).section('\n', 0, 0).section('?', 1));
    const auto trip = demo::parseDirectionsQuery(query.queryItemValue("saddr").toStdString(),
                                                 query.queryItemValue("daddr").toStdString());
    ASSERT_TRUE(trip) << lines.toStdString();
    const double demoMetres = demo::directionsRouteMetres(trip->first, trip->second);
    // The app's measure of that same answer, before the label rounds it.
    const double appMetres =
        routeLengthMetres(routeOfAnswer(demo::directionsAnswer(trip->first, trip->second)));
    RecordProperty("shown", shown);
    RecordProperty("app_metres", std::to_string(appMetres));
    RecordProperty("demo_metres", std::to_string(demoMetres));
    EXPECT_NEAR(appMetres, demoMetres, demoMetres * 0.01);
    EXPECT_EQ(shown, routeLengthText(appMetres)) << "the demo's route is " << demoMetres << " m";
}

// The van's longitude is wild in every answer: it reads as no position, so the map opens
// at 0, 0, draws, and the app goes on answering.
TEST(DeviceFaultJourneys, LocationWildOpensTheMapAtZeroAndTheAppStillAnswers) {
    QTemporaryDir dir;
    qt_testing::DemoServiceProcess service({"--fault", "location-wild"});
    const QString picture = dir.filePath("map.png");
    const auto result = qt_testing::runWendleScript(
        dir, service,
        qt_testing::kSignInAsDemo + kOpenTheList +
            "tap-row 0\n"
            "wait-for \"map: 0.000000,0.000000 span 0.2000,0.2000 pins 1\" 2\n"
            "wait-for \"Serial: WDL7730021A\tSeen\" 2\n"
            "dump\n"
            "screenshot " +
            picture.toStdString() +
            "\n"
            "back\n"
            "wait-for \"screen: DevicesListViewController\" 2\n"
            "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_EQ(result.out.find("377487179"), std::string::npos) << result.out;
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // The green pin in the middle of the map.
    EXPECT_GT(
        countPixels(image,
                    [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; }),
        20);
}

// The directions answer is an HTTP 500: the map says so, and once the notice has gone "R"
// (still enabled: a tap on a disabled item fails the script) asks again and says so again.
TEST(DeviceFaultJourneys, DirectionsFailSaysNoRouteFoundAndRMayBeTriedAgain) {
    QTemporaryDir dir;
    const QString accessLog = dir.filePath("access.log");
    qt_testing::DemoServiceProcess service(
        {"--fault", "directions-fail", "--access-log", accessLog});
    const auto result =
        qt_testing::runWendleScript(dir, service,
                                    qt_testing::kSignInAsDemo + kOpenTheList +
                                        "tap-row 0\n"
                                        "wait-for \"Serial: WDL7730021A\tSeen\" 30\n"
                                        "tap \"R\"\n"
                                        "wait-for \"notice: No route found\" 30\n"
                                        "dump\n"
                                        "wait-for-change \"notice: No route found\" 10\n"
                                        "tap \"R\"\n"
                                        "wait-for \"notice: No route found\" 30\n"
                                        "quit\n");
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find(" route 0\n"), std::string::npos) << result.out;
    QFile log(accessLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("GET /maps?output=dragdir"), 2) << "both presses asked";
}

}  // namespace
