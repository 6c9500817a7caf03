// The settings screen in virtual time: the switches and their stored settings, the default
// device request with its answers and the device picker, the shown serial, the in-flight
// guard, the missing internet, a failed transport, the sign-out, and the automatic update
// switched off reaching the device map and the alerts list.

#include "settings/settings_view_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "alerts/alerts_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "tests/devices/device_screens.h"

namespace {

using namespace device_screens;
using platform::ui::Switch;

// Drives the settings screen of the signed-in fixture in virtual time, scripting the device-list
// endpoint and reading back stored settings, the request log and a text dump of the window. Each
// test reaches the screen through openSettings, which clears the log, so later log checks see only
// what the settings screen wrote. Device-list answers are registered before the tap, and their
// 0.05 s delay is what tapDefaultDeviceAndAnswer's 0.051 s advance steps past. Tests that loop
// over cases call restart before each one and then set again the settings that case relies on.
constexpr const char* kDevicesPath = "listDevices.php";
// The default-device row is row 2 of section 0, and the dump shows it as "row 2: Default Device:
// ...", so both the tap and the text checks depend on this index.
constexpr int kDefaultDeviceRow = 2;

// The id is always 7. Only the serial and title vary, and these are what the picker titles and the
// stored default are compared against.
std::string unit(const char* serial, const char* title) {
    return deviceXML({{"id", "7"}, {"serial", serial}, {"title", title}});
}

class SettingsScreenTest : public DeviceScreensTest {
  protected:
    // Signed in, then the menu's "Settings" row.
    SettingsViewController* openSettings() {
        openMenu();
        // Row 3 of the menu's section 0 is Settings, and the 0.01 s advance lets the push finish
        // before the screen is looked up.
        visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 3});
        app.advance(0.01);
        // Clearing here keeps the sign-in's own traffic out of later log checks, such as the one
        // that no plain password was written.
        app.runtime.log().clear();
        return visible<SettingsViewController>();
    }
    void answerDevices(const std::string& body) {
        // The 0.05 s delay keeps the request in flight for a moment, so a test can look at the
        // screen before the answer arrives, for example at the Connecting or Please wait overlays.
        app.runtime.network().reply(kDevicesPath, Reply{.body = body, .delay = 0.05});
    }
    void tapDefaultDevice() {
        visible<SettingsViewController>()->settingsTBVw->userDidTapRow({0, kDefaultDeviceRow});
    }
    void tapDefaultDeviceAndAnswer() {
        tapDefaultDevice();
        // 0.051 s is just past the 0.05 s reply delay, so the answer has been handled by the time
        // this returns.
        app.advance(0.051);
    }
    Switch* toggle(const char* identifier) {
        return visible<SettingsViewController>()->view().find<Switch>(identifier);
    }
    // The number of device-list requests the screen has sent, which lets a test tell whether a tap
    // was sent or ignored.
    std::size_t requestsSent() { return app.runtime.network().requestsTo(kDevicesPath).size(); }
    std::optional<std::string> storedDefault() {
        // The default device's serial is stored under the string key "BBBK". An empty optional
        // means nothing was ever stored.
        return app.runtime.settings().stringForKey("BBBK");
    }
    // The trailing newline makes this match a whole dump line only, so "...: SN-0000001" cannot
    // also match a longer line that starts the same way.
    bool shows(const std::string& line) { return dump().find(line + "\n") != std::string::npos; }
};

TEST_F(SettingsScreenTest, EachSwitchWritesItsOneSettingAndSavesIt) {
    // Before each case: Auto Update on and Push off as set here, Auto login on (openMenu's
    // sign-in turned it on), Smooth live view off as it starts.
    const struct {
        const char* text;
        const char* identifier;
        const char* key;
        bool before;
    } cases[] = {{"Auto Update", "autoUpdateSwitch", "isAutoUpdate", true},
                 {"Push Notifications", "pushNotificationsSwitch", "isPushNotif", false},
                 {"Auto login", "autoLoginSwitch", "isAutoLogin", true},
                 {"Smooth live view", "smoothLiveViewSwitch", "isSmoothLiveView", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        restart();
        app.runtime.settings().setBool("isAutoUpdate", true);
        app.runtime.settings().setBool("isPushNotif", false);
        auto* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        // The starting state each case expects: Auto Update and Push as the loop set them, Auto
        // login on from sign-in, and Smooth live view off by default.
        const bool before = c.before;
        Switch* control = toggle(c.identifier);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(shows(std::string("switch ") + c.identifier + ": " + (before ? "on" : "off")))
            << dump();
        // The switch sits 99 points in from the table's right edge. In a table 320 wide that puts
        // it at x 221 and y 11.5, with a size of 79 by 27.
        EXPECT_EQ(control->frame(),
                  (platform::ui::Rect{settings->settingsTBVw->bounds().width - 99, 11.5, 79, 27}));

        control->userDidToggle();
        for (const auto& other : cases) {
            // Only the toggled key may flip, and every other key must keep its starting value. A
            // switch that wrote the wrong key, or more than one key, fails here.
            const bool expected = other.key == c.key ? !before : other.before;
            EXPECT_EQ(app.runtime.settings().boolForKey(other.key), expected) << other.key;
        }
        // The username stored at sign-in is still there after the switch saves.
        EXPECT_EQ(app.runtime.settings().stringForKey("loggedUserName"), "demo");
        // A relaunch reads what was saved.
        app.relaunch();
        // The flipped value is still read after the relaunch, so the toggle was saved and not only
        // held in memory.
        EXPECT_EQ(app.runtime.settings().boolForKey(c.key), !before);
    }
}

TEST_F(SettingsScreenTest, TheRequestCarriesThePhoneAndFourCamerasAndLogsNoPassword) {
    // An "error" answer is enough here, because the test checks only the request and the log, not
    // how the answer is handled.
    answerDevices(answer("", "error"));
    ASSERT_NE(openSettings(), nullptr);
    // The token contains a space so that the URL check can see it percent-encoded as tok%201.
    app.delegate().session().dToken = "tok 1";
    tapDefaultDevice();
    EXPECT_TRUE(shows("hud: Connecting")) << dump();
    app.advance(0.051);
    const auto sent = app.runtime.network().requestsTo(kDevicesPath);
    ASSERT_EQ(sent.size(), 1u);
    // The query carries the username, the password, the token, the phone's vendor identifier and
    // cams=4, in that order.
    EXPECT_EQ(sent[0].url,
              "http://service.wendle.example/listDevices.php?username=demo&password=pw"
              "&token=tok%201&deviceid=" +
                  app.runtime.environment().device.identifierForVendor + "&cams=4");
    // The logged copy of the same URL replaces the password with five asterisks.
    EXPECT_TRUE(app.runtime.log().contains(
        "RequestSreamingVideo Url=http://service.wendle.example/listDevices.php?username=demo"
        "&password=*****&token=tok%201&deviceid="));
    EXPECT_FALSE(app.runtime.log().contains("password=pw"));
    EXPECT_TRUE(app.runtime.log().contains("the Devices response is <response>"));
}

TEST_F(SettingsScreenTest, TheOnlyDeviceBecomesTheDefaultWithoutThePicker) {
    answerDevices(answer(unit("SN-0000001", "Van")));
    auto* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // With nothing stored, the row shows N/A before the tap.
    EXPECT_TRUE(shows("row 2: Default Device: N/A")) << dump();
    tapDefaultDeviceAndAnswer();
    EXPECT_EQ(storedDefault(), "SN-0000001");
    EXPECT_TRUE(shows("row 2: Default Device: SN-0000001")) << dump();
    // No overlay line at all: a single device is stored without any message.
    EXPECT_EQ(dump().find("hud: "), std::string::npos) << dump();
    // Even a full second later, which is well past the 0.3 s in which the three-device picker
    // appears, no picker shows.
    app.advance(1);
    EXPECT_FALSE(settings->devicesChoice().isShown());
}

TEST_F(SettingsScreenTest, OfThreeDevicesTheSecondIsChosenInThePicker) {
    answerDevices(answer(unit("SN-0000001", "Van") + unit("SN-0000002", "Truck") +
                         unit("SN-0000003", "Boat")));
    auto* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tapDefaultDeviceAndAnswer();
    // Just after the answer the picker is not up yet. It appears within the next 0.3 s.
    EXPECT_FALSE(settings->devicesChoice().isShown());
    app.advance(0.3);
    ASSERT_TRUE(settings->devicesChoice().isShown());
    // Titles are listed in the order of the answer with row 0 selected, and nothing is stored
    // until the user chooses.
    EXPECT_TRUE(shows("picker devices_picker: Van | Truck | Boat [0]")) << dump();
    EXPECT_EQ(storedDefault(), std::nullopt);

    // Row 1 of component 0 is the second device, so its serial SN-0000002 is stored and the picker
    // closes.
    settings->devices_picker->userDidSelectRow(1, 0);
    EXPECT_TRUE(app.runtime.log().contains("Thanks.. selected 1 and 0"));
    EXPECT_FALSE(settings->devicesChoice().isShown());
    EXPECT_EQ(storedDefault(), "SN-0000002");
    EXPECT_TRUE(shows("row 2: Default Device: SN-0000002")) << dump();
}

TEST_F(SettingsScreenTest, AnswersWithoutOneDeviceLeaveTheDefaultAlone) {
    const struct {
        std::string body;
        const char* message;  // "" when the overlay just goes
    } cases[] = {{answer(""), "No devices information found!"},
                 {"<response><status>already</status></response>", "Handling previous request"},
                 {"<response><status>error</status></response>", "Error requesting a stream!"},
                 {"<response><status>busy</status></response>", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        restart();
        // An earlier default is stored first, so each case can show that its answer leaves that
        // value untouched.
        app.runtime.settings().setString("BBBK", "SN-OLD-0001");
        answerDevices(c.body);
        ASSERT_NE(openSettings(), nullptr);
        tapDefaultDeviceAndAnswer();
        if (*c.message == '\0')
            EXPECT_EQ(dump().find("hud: "), std::string::npos) << dump();
        else
            EXPECT_TRUE(shows(std::string("hud: ") + c.message)) << dump();
        // 3.1 s gives any message time to go before the stored value and the row text are checked
        // again.
        app.advance(3.1);
        EXPECT_EQ(storedDefault(), "SN-OLD-0001");
        EXPECT_TRUE(shows("row 2: Default Device: SN-OLD-0001")) << dump();
        EXPECT_FALSE(visible<SettingsViewController>()->devicesChoice().isShown());
    }
}

TEST_F(SettingsScreenTest, AFailedTransportSaysRequestError) {
    // The transport fails to connect instead of answering with a body.
    app.runtime.network().reply(
        kDevicesPath, Reply{.failure = platform::headless::ScriptedNetwork::cannotConnect()});
    ASSERT_NE(openSettings(), nullptr);
    tapDefaultDeviceAndAnswer();
    EXPECT_TRUE(app.runtime.log().contains("error3"));
    EXPECT_TRUE(shows("hud: Request Error")) << dump();
    app.advance(3.1);
    // Once the message's time has passed, a second tap sends a new request. The count of 2
    // includes the failed one, which shows the failure freed the in-flight guard.
    tapDefaultDevice();
    EXPECT_EQ(requestsSent(), 2u) << "idle again after the message";
}

TEST_F(SettingsScreenTest, TheStoredSerialShowsFromSixCharacters) {
    const struct {
        std::optional<std::string> stored;
        const char* shown;
    } cases[] = {{std::nullopt, "N/A"}, {"", "N/A"}, {"12345", "N/A"}, {"123456", "123456"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        restart();
        if (c.stored)
            app.runtime.settings().setString("BBBK", *c.stored);
        ASSERT_NE(openSettings(), nullptr);
        EXPECT_TRUE(shows(std::string("row 2: Default Device: ") + c.shown)) << dump();
    }
}

TEST_F(SettingsScreenTest, TwoQuickTapsSendOneRequest) {
    answerDevices(answer(unit("SN-0000001", "Van") + unit("SN-0000002", "Truck")));
    ASSERT_NE(openSettings(), nullptr);
    tapDefaultDevice();
    // The second tap comes while the first request is still in flight, so it gets the "Please
    // wait!" overlay and sends nothing.
    tapDefaultDevice();
    EXPECT_TRUE(shows("hud: Please wait!")) << dump();
    app.advance(0.051);
    EXPECT_EQ(requestsSent(), 1u);
}

TEST_F(SettingsScreenTest, WithoutInternetOnlyANoticeShows) {
    ASSERT_NE(openSettings(), nullptr);
    // Reachability is switched off after the screen has opened, so the check happens at the tap
    // and not when the screen loads.
    app.runtime.reachability().setStatus(platform::NetworkStatus::NotReachable);
    tapDefaultDevice();
    EXPECT_TRUE(shows("notice: Please check internet connection!")) << dump();
    EXPECT_EQ(requestsSent(), 0u);
    // After 3.1 s the notice has gone by itself.
    app.advance(3.1);
    EXPECT_EQ(dump().find("notice: "), std::string::npos);
}

TEST_F(SettingsScreenTest, SignOutEmptiesThePasswordAndReturnsToTheFirstScreen) {
    ASSERT_NE(openSettings(), nullptr);
    EXPECT_TRUE(shows("item: Sign out")) << dump();
    // The first right bar button is Sign out, which the dump shows as "item: Sign out".
    visible<SettingsViewController>()->navigationItem().rightBarButtonItems()[0]->action();
    app.advance(1);
    // The stored password reads back as an empty string.
    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "");
    EXPECT_EQ(app.delegate().iDNavCntrlr()->viewControllers().size(), 1u);
    // The stack is cut back to its root, and that root is the screen now visible.
    EXPECT_EQ(app.visibleScreen(), app.delegate().iDNavCntrlr()->viewControllers()[0].get());
}

TEST_F(SettingsScreenTest, AutoUpdateSwitchedOffStartsNoTimerOnTheMapOrTheAlerts) {
    // Auto Update starts on, so the toggle below turns it off.
    app.runtime.settings().setBool("isAutoUpdate", true);
    app.runtime.network().reply("listAlerts.php",
                                Reply{.body = "<response><status>success</status></response>"});
    // The single device has coordinates, so tapping it in the list opens the map screen.
    app.runtime.network().reply(kDevicesPath,
                                Reply{.body = answer(deviceXML({{"id", "7"},
                                                                {"lat", "48.1"},
                                                                {"lng", "11.5"},
                                                                {"serial", "SN-0000001"},
                                                                {"title", "Van"}}))});
    app.runtime.network().reply("locateDevice.php",
                                Reply{.body = "<response><status>success</status></response>"});
    ASSERT_NE(openSettings(), nullptr);
    toggle("autoUpdateSwitch")->userDidToggle();
    auto* stack = app.delegate().iDNavCntrlr();
    // Back to the menu. The advance lets the pop finish.
    stack->popViewControllerAnimated(false);
    app.advance(0.01);

    // Row 1 of the menu opens the alerts list.
    visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 1});
    // Over 120 s a repeating update would show up as further alert requests, yet only the first
    // request is expected.
    app.advance(120);
    auto* alerts = visible<AlertsViewController>();
    ASSERT_NE(alerts, nullptr);
    EXPECT_FALSE(alerts->autoUpdateTimer.isRunning());
    EXPECT_EQ(app.runtime.network().requestsTo("listAlerts.php").size(), 1u);
    stack->popViewControllerAnimated(false);
    app.advance(0.01);

    visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 0});
    app.advance(1);
    // Row 0 of the menu is the device list, and its first row opens the map for that device.
    visible<DevicesListViewController>()->devicesTBVw->userDidTapRow({0, 0});
    app.advance(120);
    auto* map = visible<iMapViewController>();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->autoUpdateTimer.isRunning());
    // One location request, the one made when the map opened, and none after it over the 120 s.
    EXPECT_EQ(locationRequests(), 1u);
}

}  // namespace
