// The device list: its one request, the answer's rows and status texts, its failures, and
// the map a row opens.

#include <gtest/gtest.h>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/navigation_controller.h"
#include "tests/devices/device_screens.h"

namespace {

using namespace device_screens;
using platform::ui::ActivityIndicatorViewStyle;
using platform::ui::BarButtonSystemItem;

// An empty subclass, so these tests run under their own suite name with DeviceScreensTest's setup.
class DevicesListTest : public DeviceScreensTest {};

TEST_F(DevicesListTest, OneRequestAtLoadWithTheSpinnerTurningUntilTheRowsCome) {
    // The reply is held for 2 units of virtual time, so the spinner can be checked while the
    // request is still out. The second record has no mac element, which the dump below shows as
    // "(null)".
    app.runtime.network().reply(
        "listDevices.php",
        Reply{.body = answer(
                  deviceXML({{"id", "7"}, {"title", "Van"}, {"mac", "AA:01"}, {"age", "40"}}) +
                  deviceXML({{"id", "8"}, {"title", "Boat"}, {"age", "5"}})),
              .delay = 2});
    openMenu();
    // The token is set after the menu opens but before the row tap, and the URL checked below ends
    // in token=tok, so the list takes the token when it loads, not earlier.
    app.delegate().session().dToken = "tok";
    visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 0});
    auto* list = visible<DevicesListViewController>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Device List");

    const auto& items = list->navigationItem().rightBarButtonItems();
    // The bar holds three items: a fixed space, then the spinner as a custom view, then another
    // fixed space.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->systemItem, BarButtonSystemItem::FixedSpace);
    EXPECT_EQ(items[2]->systemItem, BarButtonSystemItem::FixedSpace);
    const auto& spinner = items[1]->customView();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->style(), ActivityIndicatorViewStyle::White);
    EXPECT_EQ(spinner->frame().width, 40);
    EXPECT_EQ(spinner->frame().height, 40);
    EXPECT_TRUE(spinner->hidesWhenStopped());
    EXPECT_TRUE(spinner->isAnimating());

    // Advancing 3 passes the reply's delay of 2, so the rows have arrived and the spinner has
    // stopped by the next check.
    app.advance(3);
    EXPECT_FALSE(spinner->isAnimating());
    // Only one listDevices.php request is sent for the whole load, and it carries the stored
    // credentials and the token as query parameters.
    const auto sent = app.runtime.network().requestsTo("listDevices.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url,
              "http://service.wendle.example/listDevices.php?username=demo&password=pw&token=tok");

    // Rows in answer order: title over the last-seen text.
    EXPECT_EQ(dump(),
              "screen: DevicesListViewController\n"
              "title: Device List\n"
              "item: < Menu\n"
              "row 0: Van | Seen 40 s, \tid: AA:01\n"
              "row 1: Boat | Active, \tid: (null)\n");
    // Cells are subtitle-style with a disclosure arrow, and rows are 50 high; row 1 is measured to
    // show the height is not only the first row's.
    auto& table = *list->devicesTBVw;
    auto* cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "CellIdentifier");
    EXPECT_EQ(cell->style(), platform::ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->accessoryType(), platform::ui::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height, 50);

    // Back from a map: nothing is asked again and the rows stay.
    replyLocation(answer(deviceXML({{"id", "7"}})));
    // The map for row 0 opens with a scripted location reply. After one tick it is popped, and the
    // list must come back as it was: no second list request, and both rows still there.
    table.userDidTapRow({0, 0});
    app.advance(1);
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(true);
    app.advance(1);
    EXPECT_EQ(app.visibleScreen(), list);
    EXPECT_EQ(app.runtime.network().requestsTo("listDevices.php").size(), 1u);
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
}

// The last-seen text: under 30 s it reads Active. From 30 to 86400 it gives seconds. Above that it
// gives whole days, so 86401 / 86400 reads 1 and 1000000 / 86400 = 11.57 reads 11. Past 1000000,
// or when the age is absent, empty or negative, it reads Never seen. The fix text gives seconds up
// to the same 1000000 bound. Readings take the leading integer: "abc" gives 0, " 45s" gives 45 and
// "+7" gives 7.
TEST_F(DevicesListTest, LastSeenAndLastFixTextsAtTheirBoundaries) {
    struct Case {
        const char* age;  // nullptr: no element
        const char* gpsAge;
        const char* lastSeen;
        const char* lastFix;
    };
    const Case cases[] = {
        {"0", "0", "Active, \tid: M", "GPS Fix 0 s"},
        {"29", "29", "Active, \tid: M", "GPS Fix 29 s"},
        {"30", "30", "Seen 30 s, \tid: M", "GPS Fix 30 s"},
        {"86400", "86400", "Seen 86400 s, \tid: M", "GPS Fix 86400 s"},
        {"86401", "86401", "Seen 1 days ago, \tid: M", "GPS Fix 86401 s"},
        {"1000000", "1000000", "Seen 11 days ago, \tid: M", "GPS Fix 1000000 s"},
        {"1000001", "1000001", "Never seen, \tid: M", "No recent fix"},
        {nullptr, nullptr, "Never seen, \tid: M", "No recent fix"},
        {"", "", "Never seen, \tid: M", "No recent fix"},
        {"-1", "-1", "Never seen, \tid: M", "No recent fix"},
        {"abc", "abc", "Active, \tid: M", "GPS Fix 0 s"},
        {" 45s", "+7", "Seen 45 s, \tid: M", "GPS Fix 7 s"},
        // Past the 32-bit range a reading saturates, out of the recent range either way.
        {"2147483648", "99999999999", "Never seen, \tid: M", "No recent fix"},
        {"-2147483649", "-99999999999", "Never seen, \tid: M", "No recent fix"},
    };
    std::string devices;
    // Each case becomes one device whose only other element is mac M, so every last-seen text ends
    // in "id: M" and the records keep the order of the cases.
    for (const Case& c : cases) {
        std::string xml = "<device><mac>M</mac>";
        if (c.age)
            xml += std::string("<age>") + c.age + "</age>";
        if (c.gpsAge)
            xml += std::string("<gps_age>") + c.gpsAge + "</gps_age>";
        devices += xml + "</device>";
    }
    auto* list = openList(answer(devices));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->devicesArr.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Device& device = *list->devicesArr[i];
        // In failure messages, a missing age element is shown as "(absent)" instead of a null
        // pointer.
        const std::string shown = cases[i].age ? cases[i].age : "(absent)";
        EXPECT_EQ(device.lastSeen, cases[i].lastSeen) << "age " << shown;
        EXPECT_EQ(device.lastFix, cases[i].lastFix) << "age " << shown;
        const int row = static_cast<int>(i);
        // Each row is scrolled into view before its cell is asked for, so even the later of the 14
        // rows has a cell to return.
        list->devicesTBVw->scrollToRowAtIndexPath({0, row});
        auto* cell = list->devicesTBVw->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->detailTextLabel().text(), cases[i].lastSeen);
    }
}

// The first record has every base field plus an unknown colour element, which is ignored. The
// second is an empty device element, which shows what absence leaves behind.
TEST_F(DevicesListTest, ARecordReadsTheBaseFieldsAndLeavesAbsentOnesEmpty) {
    auto* list = openList(answer(deviceXML({{"age", "31"},
                                            {"id", "7"},
                                            {"lat", "48.1"},
                                            {"lng", "-11.5"},
                                            {"mac", "AA"},
                                            {"serial", "SN7"},
                                            {"title", "Van"},
                                            {"update_timestamp", "2020-01-02 03:04:05"},
                                            {"colour", "red"}}) +
                                 "<device></device>"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->devicesArr.size(), 2u);
    const Device& full = *list->devicesArr[0];
    EXPECT_EQ(full.age, "31");
    // age_sec is the number read from the age text: "31" gives 31.
    EXPECT_EQ(full.age_sec, 31);
    EXPECT_EQ(full.deviceId, "7");
    EXPECT_EQ(full.latt, "48.1");
    EXPECT_EQ(full.longg, "-11.5");
    EXPECT_EQ(full.macAddress, "AA");
    EXPECT_EQ(full.serialNo, "SN7");
    EXPECT_EQ(full.title, "Van");
    EXPECT_EQ(full.updateDate, "2020-01-02 03:04:05");

    const Device& bare = *list->devicesArr[1];
    // Each of these fields tests false when its element is absent, unlike a field that holds an
    // empty string.
    EXPECT_FALSE(bare.deviceId || bare.title || bare.latt || bare.macAddress || bare.serialNo);
    // -1 marks a missing age or GPS age, and that is what yields Never seen and No recent fix
    // below.
    EXPECT_EQ(bare.age_sec, -1);
    EXPECT_EQ(bare.gps_age_sec, -1);
    EXPECT_EQ(bare.lastSeen, "Never seen, \tid: (null)");
    EXPECT_EQ(bare.lastFix, "No recent fix");
    auto* cell = list->devicesTBVw->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(cell, nullptr);
    // An absent title shows as an empty label, not as "(null)" the way the missing mac does.
    EXPECT_EQ(cell->textLabel().text(), "");
}

// The body is judged by its status words. "error success" still gives rows, and a bare "success"
// stops the spinner with no rows. "Success" is matched case-sensitively, so it gives no rows and
// leaves the spinner turning. "error" without success raises the alert, and an empty body changes
// nothing.
TEST_F(DevicesListTest, TheAnswerIsReadByItsStatusWords) {
    const std::string van = deviceXML({{"title", "Van"}});
    const struct {
        std::string body;
        int rows;
        bool spinnerTurns;
        bool alert;
    } cases[] = {
        {answer(van), 1, false, false},
        {answer(van, "error success"), 1, false, false},
        {answer("", "success"), 0, false, false},
        {"success", 0, false, false},
        {answer(van, "Success"), 0, true, false},
        {answer(van, "error"), 0, false, true},
        {"", 0, true, false},
    };
    for (const auto& c : cases) {
        // Each case restarts the app, so the alert and requests of one case do not carry into the
        // next.
        restart();
        auto* list = openList(c.body);
        ASSERT_NE(list, nullptr) << c.body;
        EXPECT_EQ(list->devicesTBVw->numberOfRowsInSection(0), c.rows) << c.body;
        EXPECT_EQ(list->activityIndicator->isAnimating(), c.spinnerTurns) << c.body;
        ASSERT_EQ(alert() != nullptr, c.alert) << c.body;
        if (c.alert) {
            EXPECT_EQ(alert()->title(), "Error");
            EXPECT_EQ(alert()->message(), "No account available with given details");
            EXPECT_EQ(alert()->buttonTitles(), std::vector<std::string>{"OK"});
        }
    }
}

// A failed connection is logged, stops the spinner, shows the failure's own description in an
// alert and leaves the table empty.
TEST_F(DevicesListTest, AConnectionFailureStopsTheSpinnerAndSaysWhy) {
    app.runtime.network().reply(
        "listDevices.php",
        Reply{.failure = platform::URLError(-1004, "Could not connect to the server.")});
    openMenu();
    visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 0});
    app.advance(1);
    auto* list = visible<DevicesListViewController>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(app.runtime.log().contains("error"));
    EXPECT_FALSE(list->activityIndicator->isAnimating());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Error");
    EXPECT_EQ(alert()->message(), "Could not connect to the server.");
    EXPECT_EQ(list->devicesTBVw->numberOfRowsInSection(0), 0);
}

// Both rows are titled "Van", so the map's record and the id in its request show that the row's
// index, not its title, chooses the device.
TEST_F(DevicesListTest, ARowOpensTheMapOfExactlyThatRecord) {
    replyLocation("");
    auto* list = openList(answer(deviceXML({{"id", "1"}, {"title", "Van"}}) +
                                 deviceXML({{"id", "2"}, {"title", "Van"}})));
    ASSERT_NE(list, nullptr);
    list->devicesTBVw->userDidTapRow({0, 1});
    auto* map = visible<iMapViewController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->nibName(), "iMapViewController");
    // This is pointer equality: the map holds the list's own record object.
    EXPECT_EQ(map->selectedDevice, list->devicesArr[1]);
    EXPECT_EQ(map->title(), "Van");
    app.advance(1);
    const auto sent = app.runtime.network().requestsTo("locateDevice.php");
    ASSERT_EQ(sent.size(), 1u);
    // The location request for the second row carries that record's id, 2.
    EXPECT_NE(sent[0].url.find("&trackeddeviceid=2"), std::string::npos) << sent[0].url;
}

// Each case's lat and lng texts go into one record. position() must give exactly the case's pin
// coordinates, while longg keeps the received text whatever position() makes of it.
TEST_F(DevicesListTest, PositionsThatAreNoPlaceOnEarthReadAsNone) {
    std::string devices;
    for (const PositionCase& c : kPositionCases)
        devices += deviceXML({{"title", "Unit"}, {"lat", c.lat}, {"lng", c.lng}});
    auto* list = openList(answer(devices));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->devicesArr.size(), std::size(kPositionCases));
    for (std::size_t i = 0; i < std::size(kPositionCases); ++i) {
        const PositionCase& c = kPositionCases[i];
        SCOPED_TRACE(std::string(c.lat) + "," + c.lng);
        const auto position = list->devicesArr[i]->position();
        EXPECT_EQ(position.latitude, c.pinLatitude);
        EXPECT_EQ(position.longitude, c.pinLongitude);
        // The record keeps the texts as received.
        EXPECT_EQ(list->devicesArr[i]->longg, c.lng);
    }
}

}  // namespace
