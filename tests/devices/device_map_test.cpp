// The device map: the pin from the list's record, the location answers, the timed
// updates, leaving with work in flight, and the route button.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "devices/route_lookup.h"
#include "platform/ui/navigation_controller.h"
#include "tests/devices/device_screens.h"

namespace {

using namespace device_screens;
using platform::ui::BarButtonItemStyle;
using platform::ui::BarButtonSystemItem;
using platform::ui::PinAnnotationView;
using platform::ui::PinColor;

// The list's record for unit 7 at 48.1, 11.5, seen 40 s ago with a fix 12 s old; its serial, mac
// and ages make up kListCallout below.
const std::string kVan = deviceXML({{"id", "7"},
                                    {"title", "Van"},
                                    {"serial", "SN1"},
                                    {"mac", "AA"},
                                    {"lat", "48.1"},
                                    {"lng", "11.5"},
                                    {"age", "40"},
                                    {"gps_age", "12"}});
// The same unit a little later, somewhere else.
const std::string kVanMoved = answer(deviceXML({{"id", "7"},
                                                {"title", "Van 2"},
                                                {"serial", "SN2"},
                                                {"lat", "48.2"},
                                                {"lng", "11.6"},
                                                {"age", "50"},
                                                {"gps_age", "5"}}));

// The list's record keeps ", \tid: AA" after its seen text, so the callout shows fix, serial, seen
// text and mac id in that order.
const char* const kListCallout = "callout: GPS Fix 12 s | Serial: SN1\tSeen 40 s, \tid: AA";
// The moved answer has no mac, and its callout ends at the seen text, so the answer's values
// replace the whole seen text rather than only the number.
const char* const kMovedCallout = "callout: GPS Fix 5 s | Serial: SN2\tSeen 50 s";

// The Google example line: (38.5, -120.2), (40.7, -120.95), (43.252, -126.453).
const char* const kDirections =
    "{routes:[{points:\"_p~iF~ps|U_ulLnnqC_mqNvxq`@\",levels:\"BBB\"}]}";

// Each test gets a fresh headless app from the base fixture; restart() swaps it in place, so `app`
// stays usable inside loops over cases.
class DeviceMapTest : public DeviceScreensTest {
  protected:
    bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Counts every request sent to the directions path so far, whatever its outcome, so a press
    // that sends nothing leaves the count unchanged.
    std::size_t routeRequests() {
        return app.runtime.network().requestsTo("maps?output=dragdir").size();
    }
    // Scripts the answer for directions requests; tests set it again before pressing "R" to give
    // the next fetch a different outcome.
    void replyDirections(Reply reply) {
        app.runtime.network().reply("maps?output=dragdir", std::move(reply));
    }
    // Pops the map screen as the back button would, so any late answer must find the screen gone.
    void back() { app.delegate().iDNavCntrlr()->popViewControllerAnimated(true); }
};

// The location answer waits 2 s and the map opens with no wait, so the first checks see only the
// list's record.
TEST_F(DeviceMapTest, OpeningPlacesTheListsPinThenTheAnswerMovesIt) {
    replyLocation(kVanMoved, 2);
    auto* map = openMap(kVan, 0, 0);
    ASSERT_NE(map, nullptr);
    // The screen just under the map must be the list, whose record the map later edits.
    auto* list = dynamic_cast<DevicesListViewController*>(
        app.delegate().iDNavCntrlr()->viewControllers().end()[-2].get());
    ASSERT_NE(list, nullptr);

    EXPECT_EQ(map->title(), "Van");
    const auto& items = map->navigationItem().rightBarButtonItems();
    // Five items: fixed spaces at 0, 2 and 4 around refresh at 1 and route at 3.
    ASSERT_EQ(items.size(), 5u);
    for (int gap : {0, 2, 4})
        EXPECT_EQ(items[gap]->systemItem, BarButtonSystemItem::FixedSpace);
    EXPECT_EQ(items[1], map->refreshBBtn);
    EXPECT_EQ(map->refreshBBtn->systemItem, BarButtonSystemItem::Refresh);
    EXPECT_EQ(items[3], map->routeBBtn);
    EXPECT_EQ(map->routeBBtn->title, "R");
    EXPECT_EQ(map->routeBBtn->style, BarButtonItemStyle::Bordered);

    auto& mapView = *map->devicesMapview;
    EXPECT_TRUE(mapView.showsUserLocation());
    EXPECT_EQ(mapView.viewForAnnotation(*mapView.userLocation())->kind(),
              std::string("annotation"));
    EXPECT_TRUE(mapView.lastRegionChangeAnimated());
    // The map centres on the list's 48.1, 11.5 with a 0.2 span, one pin and no route points yet.
    EXPECT_TRUE(contains(dump(), "map: 48.100000,11.500000 span 0.2000,0.2000 pins 1 route 0\n" +
                                     std::string(kListCallout) + "\n"))
        << dump();
    auto* pin = dynamic_cast<PinAnnotationView*>(map->annView.get());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->reuseIdentifier(), "currentloc");
    EXPECT_EQ(pin->pinColor(), PinColor::Green);
    EXPECT_TRUE(pin->canShowCallout());
    EXPECT_TRUE(pin->isSelected());
    EXPECT_EQ(pin->calloutOffset(), (platform::ui::Point{-5, 5}));
    EXPECT_EQ(map->addAnnotation->mTitle, "Van");

    // Opening sends exactly one location request, keyed by the record's id 7.
    const auto sent = app.runtime.network().requestsTo("locateDevice.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url,
              "http://service.wendle.example/locateDevice.php?username=demo&password=pw&token=&"
              "trackeddeviceid=7");
    // The logged copy of the URL masks the password, while the sent URL carries it.
    EXPECT_TRUE(app.runtime.log().contains(
        "Device Location WS: http://service.wendle.example/locateDevice.php?username=demo&"
        "password=*****&token=&trackeddeviceid=7"));

    // Three seconds passes the 2 s delay, so the answer's 48.2, 11.6 now centres the map.
    app.advance(3);
    EXPECT_TRUE(contains(dump(), "map: 48.200000,11.600000 span 0.2000,0.2000 pins 1 route 0\n" +
                                     std::string(kMovedCallout) + "\n"))
        << dump();
    // The same pin view object is kept across updates, not replaced.
    EXPECT_EQ(map->annView.get(), pin) << "the pin view is reused";
    // The list's record is the one the map changed.
    EXPECT_EQ(list->devicesArr[0]->title, "Van 2");
    EXPECT_EQ(list->devicesArr[0]->lastSeen, "Seen 50 s");
    // The answer renamed the record to "Van 2", yet the screen title keeps the name it opened
    // with.
    EXPECT_EQ(map->title(), "Van") << "the title stays the opening record's";
}

// Ages from 0 to 1000000 print as seconds; 1000001, a missing or empty element, a negative value
// or one past the 32-bit range (2147483648 is one above the largest int) all read as no value,
// while non-numeric text reads as 0.
TEST_F(DeviceMapTest, TheMapsOwnTextsAtTheirBoundaries) {
    const struct {
        const char* age;  // nullptr: no element
        const char* gpsAge;
        const char* lastSeen;
        const char* lastFix;
    } cases[] = {
        {"0", "0", "Seen 0 s", "GPS Fix 0 s"},
        {"29", "29", "Seen 29 s", "GPS Fix 29 s"},
        {"30", "30", "Seen 30 s", "GPS Fix 30 s"},
        {"86401", "86401", "Seen 86401 s", "GPS Fix 86401 s"},
        {"1000000", "1000000", "Seen 1000000 s", "GPS Fix 1000000 s"},
        {"1000001", "1000001", "Never seen", "No recent fix"},
        {nullptr, nullptr, "Never seen", "No recent fix"},
        {"", "", "Never seen", "No recent fix"},
        {"-3", "-3", "Never seen", "No recent fix"},
        {"abc", "x1", "Seen 0 s", "GPS Fix 0 s"},
        {"2147483648", "-2147483649", "Never seen", "No recent fix"},
    };
    // An empty first answer applies nothing, so each case below starts from the list's record.
    replyLocation("");
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    // Each case builds a device with only id, serial and the two ages, so other fields cannot
    // affect the texts.
    for (const auto& c : cases) {
        std::string xml = "<device><id>7</id><serial>S</serial>";
        if (c.age)
            xml += std::string("<age>") + c.age + "</age>";
        if (c.gpsAge)
            xml += std::string("<gps_age>") + c.gpsAge + "</gps_age>";
        replyLocation(answer(xml + "</device>"));
        // The refresh button sends a new request that takes this case's scripted answer; one
        // second passes its 0.05 s delay.
        map->refreshBBtn->action();
        app.advance(1);
        const std::string shown = c.age ? c.age : "(absent)";
        EXPECT_EQ(map->selectedDevice->lastSeen, c.lastSeen) << "age " << shown;
        EXPECT_EQ(map->selectedDevice->lastFix, c.lastFix) << "age " << shown;
        EXPECT_TRUE(contains(
            dump(), std::string("callout: ") + c.lastFix + " | Serial: S\t" + c.lastSeen + "\n"))
            << dump();
    }
}

// Four answers that leave the list's record in place: a status spelled "Success", an "error"
// status that alerts, a network failure that only logs, and a success with no device.
TEST_F(DeviceMapTest, AnswersThatChangeNothing) {
    const struct {
        std::string body;
        std::optional<platform::URLError> failure;
        bool alert;
    } cases[] = {
        {answer(deviceXML({{"age", "5"}}), "Success"), {}, false},
        {answer(deviceXML({{"age", "5"}}), "error"), {}, true},
        {"", platform::URLError(-1001, "The request timed out."), false},
        // Accepted, but no device to apply.
        {answer(""), {}, false},
    };
    for (const auto& c : cases) {
        restart();
        // Auto update is on, so the final check shows that a timer starts only after a position
        // was applied.
        app.runtime.settings().setBool("isAutoUpdate", true);
        app.runtime.network().reply("locateDevice.php",
                                    Reply{.body = c.body, .failure = c.failure});
        auto* map = openMap(kVan);
        ASSERT_NE(map, nullptr) << c.body;
        EXPECT_EQ(map->selectedDevice->lastSeen, "Seen 40 s, \tid: AA") << c.body;
        EXPECT_EQ(map->selectedDevice->title, "Van") << c.body;
        EXPECT_TRUE(contains(dump(), std::string(kListCallout) + "\n")) << dump();
        EXPECT_EQ(map->devicesMapview->pinCount(), 1);
        ASSERT_EQ(alert() != nullptr, c.alert) << c.body;
        if (c.alert) {
            EXPECT_EQ(alert()->title(), "Error");
            EXPECT_EQ(alert()->message(), "something went wrong");
            EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"OK"});
        }
        if (c.failure) {
            EXPECT_TRUE(app.runtime.log().contains("error"));
        }
        // A hundred seconds would hold three 30 s ticks if any timer had started.
        app.advance(100);
        EXPECT_EQ(locationRequests(), 1u) << "no timer without a position: " << c.body;
    }
}

// A status holding both "error" and "success" is applied as a success and shows no alert.
TEST_F(DeviceMapTest, BothStatusWordsCountAsSuccess) {
    replyLocation(answer(deviceXML({{"age", "50"}}), "error success"));
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->selectedDevice->lastSeen, "Seen 50 s");
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(DeviceMapTest, AutoUpdateAsksOnce30SecondsAfterEachAnswer) {
    for (bool autoUpdate : {true, false}) {
        restart();
        replyLocation(kVanMoved);
        openMenu();
        // Set on the session after sign-in, before the list opens, the way the settings screen
        // does.
        app.delegate().session().isAutoUpdate = autoUpdate;  // as the settings screen sets it
        app.runtime.network().reply("listDevices.php", Reply{.body = answer(kVan)});
        visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 0});
        app.advance(1);
        visible<DevicesListViewController>()->devicesTBVw->userDidTapRow({0, 0});
        auto* map = visible<iMapViewController>();
        ASSERT_NE(map, nullptr);
        app.advance(0.05);  // the first answer is in
        EXPECT_EQ(locationRequests(), 1u);
        app.advance(29.9);
        EXPECT_EQ(locationRequests(), 1u) << autoUpdate;
        app.advance(0.2);
        EXPECT_EQ(locationRequests(), autoUpdate ? 2u : 1u);
        EXPECT_EQ(map->autoUpdateTimer.isRunning(), autoUpdate);
        // Another 30 s brings exactly one more request, so a second timer would show as a fourth.
        app.advance(30);
        EXPECT_EQ(locationRequests(), autoUpdate ? 3u : 1u) << "one timer only";
    }
}

// A manual refresh keeps both buttons enabled; a timer tick disables them until its answer
// arrives.
TEST_F(DeviceMapTest, ATimedUpdateDisablesBothButtonsUntilTheNextAnswer) {
    app.runtime.settings().setBool("isAutoUpdate", true);
    replyLocation(kVanMoved);
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    // The refresh button asks without disabling anything.
    map->refreshBBtn->action();
    EXPECT_TRUE(map->refreshBBtn->isEnabled());
    EXPECT_TRUE(map->routeBBtn->isEnabled());
    app.advance(1);

    // The tick's answer now takes 5 s, which keeps the buttons disabled long enough to observe.
    replyLocation(kVanMoved, 5);
    app.advance(30);
    // Open, refresh and one tick make three requests.
    ASSERT_EQ(locationRequests(), 3u);
    EXPECT_FALSE(map->refreshBBtn->isEnabled());
    EXPECT_FALSE(map->routeBBtn->isEnabled());
    // Five seconds later the tick's answer is in and both buttons are enabled again.
    app.advance(5);
    EXPECT_TRUE(map->refreshBBtn->isEnabled());
    EXPECT_TRUE(map->routeBBtn->isEnabled());

    // The next tick comes 30 s after that answer, not 30 s after the last tick.
    app.advance(28);
    EXPECT_EQ(locationRequests(), 3u);

    // A failed tick leaves them disabled; the timer tries again.
    app.runtime.network().reply("locateDevice.php", Reply{.failure = platform::URLError(-1, "x")});
    // The tick 30 s after the last answer fails, and the buttons stay disabled.
    app.advance(2);
    EXPECT_EQ(locationRequests(), 4u);
    EXPECT_FALSE(map->refreshBBtn->isEnabled());
    EXPECT_FALSE(map->routeBBtn->isEnabled());
    // Even after a failure the timer is armed again, so one more request follows within 30 s.
    const std::size_t before = locationRequests();
    app.advance(30);
    EXPECT_EQ(locationRequests(), before + 1);
}

// The first answer takes 5 s; a refresh at 1 s sends a second one that answers in 1 s, and the
// first is cancelled.
TEST_F(DeviceMapTest, ALaterRequestAbandonsTheOneInFlight) {
    replyLocation(answer(deviceXML({{"age", "50"}})), 5);
    auto* map = openMap(kVan, 0, 1);
    ASSERT_NE(map, nullptr);
    replyLocation(answer(deviceXML({{"age", "60"}})), 1);
    map->refreshBBtn->action();
    app.advance(10);
    const auto sent = app.runtime.network().requestsTo("locateDevice.php");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].outcome, platform::headless::ScriptedNetwork::Outcome::Cancelled);
    // Only the second answer's age reaches the record.
    EXPECT_EQ(map->selectedDevice->lastSeen, "Seen 60 s");
}

TEST_F(DeviceMapTest, LeavingWithARequestInFlightUpdatesTheRecordButStartsNoTimer) {
    app.runtime.settings().setBool("isAutoUpdate", true);
    replyLocation(kVanMoved, 5);
    auto* map = openMap(kVan, 0, 1);
    ASSERT_NE(map, nullptr);
    auto* list = dynamic_cast<DevicesListViewController*>(
        app.delegate().iDNavCntrlr()->viewControllers().end()[-2].get());
    ASSERT_NE(list, nullptr);
    // A weak reference watches the map screen without keeping it alive.
    std::weak_ptr<platform::ui::ViewController> gone =
        app.delegate().iDNavCntrlr()->viewControllers().back();
    back();
    // The answer comes at 5 s, so the screen is popped and released while the request is still
    // open.
    app.advance(1);
    EXPECT_TRUE(gone.expired()) << "the map screen is released while its request runs";

    // After the answer, the list's record carries its age and serial even though the map is gone.
    app.advance(10);
    EXPECT_EQ(list->devicesArr[0]->lastSeen, "Seen 50 s");
    EXPECT_EQ(list->devicesArr[0]->serialNo, "SN2");
    // No timer was armed although auto update is on, so no further request is sent.
    app.advance(100);
    EXPECT_EQ(locationRequests(), 1u);
    EXPECT_EQ(alert(), nullptr);
}

// An error answer arriving after the map was popped shows no alert.
TEST_F(DeviceMapTest, AnErrorAnswerAfterLeavingShowsNoAlert) {
    replyLocation(answer("", "error"), 5);
    ASSERT_NE(openMap(kVan, 0, 1), nullptr);
    back();
    app.advance(10);
    EXPECT_EQ(alert(), nullptr);
}

// The directions answer takes 2 s; a second press at 1 s, while the fetch is running, must not
// send again.
TEST_F(DeviceMapTest, TheRouteIsFetchedOnceAndDrawn) {
    replyLocation(kVanMoved);
    replyDirections(Reply{.body = kDirections, .delay = 2});
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    map->routeBBtn->action();
    app.advance(1);
    map->routeBBtn->action();  // while the fetch runs
    EXPECT_EQ(map->polyLineannotation, nullptr);
    // By 3 s the single fetch has been answered.
    app.advance(2);

    const auto sent = app.runtime.network().requestsTo("maps?output=dragdir");
    ASSERT_EQ(sent.size(), 1u);
    // From the record as it was when pressed (the answer moved it), to the destination.
    EXPECT_EQ(sent[0].url,
              "http://127.0.0.1:8001/maps?output=dragdir&saddr=48.200000,11.600000&"
              "daddr=52.500000,13.250000");
    // The points come from kDirections, the three points listed above it.
    ASSERT_NE(map->polyLineannotation, nullptr);
    const auto& points = map->polyLineannotation->points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[0].latitude, 38.5f);
    EXPECT_FLOAT_EQ(points[1].longitude, -120.95f);
    EXPECT_FLOAT_EQ(points[2].latitude, 43.252f);
    auto* routeView = map->devicesMapview->viewForAnnotation(*map->polyLineannotation);
    ASSERT_NE(routeView, nullptr);
    EXPECT_EQ(routeView->kind(), std::string("route"));
    // The dump counts three route points next to the single pin.
    EXPECT_TRUE(contains(dump(), "pins 1 route 3\n")) << dump();

    // Once a route is placed, "R" sends nothing, and the map holds the pin and the route line.
    map->routeBBtn->action();
    app.advance(5);
    EXPECT_EQ(routeRequests(), 1u);
    EXPECT_EQ(map->devicesMapview->annotations().size(), 2u);
}

// No route (a failed fetch, an error status, an answer without points) places nothing:
// the notice says so and "R" asks again; once a route is placed, "R" does nothing.
TEST_F(DeviceMapTest, WithoutARouteTheNoticeSaysSoAndRMayBeTriedAgain) {
    // Each case is a failed directions fetch; after it "R" must still work, and a good answer then
    // places the route.
    const struct {
        const char* name;
        Reply reply;
        // Seconds after the press by which the fetch must be over; the 25 s reply is abandoned
        // before 20.5 s.
        double endsAfter;  // seconds from the press
    } cases[] = {
        {"refused", Reply{.failure = platform::URLError(-1004, "refused")}, 1},
        {"an error status", Reply{.status = 500, .body = kDirections}, 1},
        {"past the time limit", Reply{.body = kDirections, .delay = 25}, 20.5},
        {"too large", Reply{.body = kDirections + std::string(kMostDirectionsBytes, ' ')}, 1},
        {"no point string", Reply{.body = "<html>moved</html>"}, 1},
        {"an empty point string", Reply{.body = "{points:\"\"}"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        replyLocation("");
        replyDirections(c.reply);
        auto* map = openMap(kVan);
        ASSERT_NE(map, nullptr);
        map->routeBBtn->action();
        app.advance(c.endsAfter);
        // The fetch is over and placed no line; only the pin is on the map.
        EXPECT_FALSE(map->isRouteFetchRunning());
        EXPECT_EQ(map->polyLineannotation, nullptr);
        EXPECT_EQ(map->devicesMapview->annotations().size(), 1u);
        EXPECT_TRUE(contains(dump(), "notice: No route found\n")) << dump();
        EXPECT_FALSE(contains(dump(), "label:")) << "no length without a route: " << dump();
        EXPECT_TRUE(map->routeBBtn->isEnabled());

        // The notice clears within five seconds, so the later check for its absence is meaningful.
        app.advance(5);  // the notice goes
        replyDirections(Reply{.body = kDirections});
        map->routeBBtn->action();
        app.advance(1);
        EXPECT_EQ(routeRequests(), 2u);
        ASSERT_NE(map->polyLineannotation, nullptr);
        EXPECT_EQ(map->polyLineannotation->points().size(), 3u);
        EXPECT_TRUE(contains(dump(), "pins 1 route 3\n")) << dump();
        // Google's example line measures 788.9 km and is shown rounded to 789 km.
        EXPECT_TRUE(contains(dump(), "label: 789 km\n")) << dump();
        EXPECT_FALSE(contains(dump(), "No route found")) << dump();

        // After a success, "R" sends no third request.
        map->routeBBtn->action();
        app.advance(5);
        EXPECT_EQ(routeRequests(), 2u);
        EXPECT_EQ(map->devicesMapview->annotations().size(), 2u);
    }
}

// Lengths worked out apart from the app (tests/devices/route_length_test.cpp checks the
// measure): under a kilometre, a few, and hundreds.
TEST_F(DeviceMapTest, APlacedRouteShowsItsDrivingLength) {
    // Lengths are shown to one decimal in the short cases (900 m gives 0.9 km, 1454 m gives 1.5
    // km) and in whole kilometres for hundreds.
    const struct {
        const char* name;
        const char* points;
        const char* label;
    } cases[] = {
        {"a few streets of New York, 900 m", "{aowFperbM}PdI~Jyd@", "label: 0.9 km\n"},
        {"three points near 12.35 N 89.01 E, 1454 m", "mgjjAcfh~OgSySep@gS", "label: 1.5 km\n"},
        {"Google's example, 788.9 km", "_p~iF~ps|U_ulLnnqC_mqNvxq`@", "label: 789 km\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        replyLocation("");
        replyDirections(Reply{.body = std::string("{points:\"") + c.points + "\"}"});
        auto* map = openMap(kVan);
        ASSERT_NE(map, nullptr);
        // Before a route is placed, no length label appears.
        EXPECT_FALSE(contains(dump(), "label:")) << "no length before a route: " << dump();
        map->routeBBtn->action();
        app.advance(1);
        EXPECT_TRUE(contains(dump(), c.label)) << dump();
    }
}

// Low in the map's left corner, upright and in a window dragged wide: clear of the bar the
// map lies under and of the pin and its callout.
TEST_F(DeviceMapTest, TheRoutesLengthKeepsToTheMapsLowerLeftCorner) {
    // The route is placed once; the label is then checked both upright and after the window is
    // widened.
    replyLocation("");
    replyDirections(Reply{.body = kDirections});
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    map->routeBBtn->action();
    app.advance(1);
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "the window dragged wide" : "upright");
        if (wide)
            app.window().setBounds({568, 320});
        const platform::ui::Rect mapFrame = map->devicesMapview->frame();
        const platform::ui::Rect label = map->routeLengthLbl->frame();
        // Eight points in from the map's left edge and up from its bottom edge.
        EXPECT_EQ(label.x, mapFrame.x + 8);
        EXPECT_EQ(label.y + label.height, mapFrame.y + mapFrame.height - 8);
        // It sits below the navigation bar and in the map's lower half, away from the centred pin
        // and its callout.
        EXPECT_GT(label.y, platform::ui::NavigationController::kBarHeight);
        // The pin points at the middle, its callout above.
        EXPECT_GT(label.y, mapFrame.y + mapFrame.height / 2);
    }
}

TEST_F(DeviceMapTest, LeavingWhileTheRouteIsFetchedDrawsNothing) {
    replyLocation("");
    replyDirections(Reply{.body = kDirections, .delay = 5});
    auto* map = openMap(kVan);
    ASSERT_NE(map, nullptr);
    // Kept alive here, to see that nothing reaches it.
    auto kept = app.delegate().iDNavCntrlr()->viewControllers().back();
    map->routeBBtn->action();
    app.advance(1);
    back();
    // The answer at 5 s arrives after the pop and draws nothing on the kept screen.
    app.advance(10);
    EXPECT_EQ(map->polyLineannotation, nullptr);
    EXPECT_EQ(map->devicesMapview->annotations().size(), 1u);
    kept.reset();

    // And released with the fetch under way: nothing crashes.
    auto* again = visible<DevicesListViewController>();
    ASSERT_NE(again, nullptr);
    again->devicesTBVw->userDidTapRow({0, 0});
    app.advance(1);
    visible<iMapViewController>()->routeBBtn->action();
    app.advance(1);
    back();
    app.advance(10);
    EXPECT_NE(visible<DevicesListViewController>(), nullptr);
    // One fetch from each visit, and neither drew anything.
    EXPECT_EQ(routeRequests(), 2u);
}

// A record with no lat or lng is pinned at 0, 0, centred there, and routed from 0, 0.
TEST_F(DeviceMapTest, ADeviceWithoutAPositionIsPinnedAndRoutedFromZero) {
    replyLocation("");
    replyDirections(Reply{.body = kDirections});
    auto* map = openMap(deviceXML({{"id", "3"}, {"title", "Shed"}}));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(contains(dump(), "map: 0.000000,0.000000 span 0.2000,0.2000 pins 1")) << dump();
    // Empty fields print as (null) in the callout.
    EXPECT_EQ(map->addAnnotation->subtitle(), "Serial: (null)\tNever seen, \tid: (null)");
    map->routeBBtn->action();
    app.advance(1);
    const auto sent = app.runtime.network().requestsTo("maps?output=dragdir");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].url.find("maps?output=dragdir&saddr=0.000000,0.000000&daddr=52.500000,"
                               "13.250000"),
              std::string::npos)
        << sent[0].url;
}

// The list's record and each location answer go through the same reading: a position
// that is no place on Earth pins the unit at 0, 0, centres the map there and starts the
// route there.
TEST_F(DeviceMapTest, PositionsThatAreNoPlaceOnEarthPinAtZero) {
    // For each position, the case's expected pin must result both from the list's record and from
    // a later answer.
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(std::string(c.lat) + "," + c.lng);
        restart();
        const std::string unit =
            deviceXML({{"id", "7"}, {"title", "Van"}, {"lat", c.lat}, {"lng", c.lng}});
        // The answer first puts the unit somewhere else, so the second one must move it.
        replyLocation(answer(deviceXML({{"id", "7"}, {"lat", "1"}, {"lng", "2"}})));
        auto* map = openMap(unit, 0, 0);
        ASSERT_NE(map, nullptr);
        // Reads the pin's coordinate at each call, so each check sees the latest answer.
        auto pinAt = [&] { return map->addAnnotation->coordinate(); };
        EXPECT_EQ(pinAt(), (platform::ui::Coordinate2D{c.pinLatitude, c.pinLongitude}));
        // The first answer moves the pin to 1, 2, so the next step has to move it back.
        app.advance(1);
        EXPECT_EQ(pinAt(), (platform::ui::Coordinate2D{1, 2}));

        replyLocation(answer(unit));
        map->refreshBBtn->action();
        app.advance(1);
        EXPECT_EQ(pinAt(), (platform::ui::Coordinate2D{c.pinLatitude, c.pinLongitude}));
        const auto region = map->devicesMapview->region();
        // For these values the remainder leaves the longitude unchanged; 180 stays 180 because the
        // halfway quotient 0.5 rounds to the even 0.
        EXPECT_EQ(region.center.longitude, std::remainder(c.pinLongitude, 360.0));
        // The first case's huge longitude must not appear anywhere on the screen.
        EXPECT_FALSE(contains(dump(), "377487179")) << dump();

        replyDirections(Reply{.body = kDirections});
        map->routeBBtn->action();
        app.advance(1);
        const auto sent = app.runtime.network().requestsTo("maps?output=dragdir");
        ASSERT_EQ(sent.size(), 1u);
        char start[64];
        // The start is printed with six decimals, so 48.1, 11.5 becomes
        // "saddr=48.100000,11.500000&".
        std::snprintf(start, sizeof start, "saddr=%.6f,%.6f&", c.pinLatitude, c.pinLongitude);
        EXPECT_TRUE(contains(sent[0].url, start)) << sent[0].url;
    }
}

}  // namespace
