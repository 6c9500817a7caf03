#pragma once
// The device screens on the headless runtime, reached as a user does: automatic sign-in,
// the menu's first row, the list's answer.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "devices/devices_list_view_controller.h"
#include "devices/i_map_view_controller.h"
#include "platform/automation/screen_dump.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "tests/support/headless_app.h"

namespace device_screens {

using Reply = platform::headless::ScriptedNetwork::Reply;
using Field = std::pair<const char*, const char*>;

// One `device` element with the given children, in order.
inline std::string deviceXML(std::initializer_list<Field> fields) {
    std::string xml = "<device>";
    for (const auto& [name, text] : fields)
        xml += std::string("<") + name + ">" + text + "</" + name + ">";
    return xml + "</device>";
}

inline std::string answer(const std::string& devices, const char* status = "success") {
    return std::string("<response><status>") + status + "</status><devices>" + devices +
           "</devices></response>";
}

// Positions an answer may carry, and where each puts a pin: a value that is no place on
// Earth makes the whole position none, read as 0, 0; the bounds themselves stay.
struct PositionCase {
    const char* lat;
    const char* lng;
    double pinLatitude;
    double pinLongitude;
};
inline const PositionCase kPositionCases[] = {
    {"48.1", "377487179.785749", 0, 0},
    {"91", "11.5", 0, 0},
    {"48.1", "-180.5", 0, 0},
    {"nan", "11.5", 0, 0},
    {"48.1", "inf", 0, 0},
    {"-inf", "11.5", 0, 0},
    {"48.1", "1e999", 0, 0},
    {"90", "180", 90, 180},
    {"-90", "-180", -90, -180},
    {"48.1", "11.5", 48.1, 11.5},
};

// Loopback only: the route's fetches never leave the machine even if a rule is missing.
inline Brand testBrand() {
    Brand brand = wendleBrand();
    brand.directionsBaseURL = "http://127.0.0.1:8001/";
    brand.routeDestinationLatitude = 52.5;
    brand.routeDestinationLongitude = 13.25;
    brand.streamHost = "127.0.0.1";
    brand.streamPort = 8080;
    brand.snapshotPort = 8585;
    return brand;
}

class DeviceScreensTest : public ::testing::Test {
  protected:
    // Signs in automatically as "demo" / "pw" and waits for the menu.
    void openMenu() {
        app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        app.runtime.settings().setBool("isAutoLogin", true);
        app.runtime.settings().setString("loggedUserName", "demo");
        app.runtime.secureStore().write("loggedPassword", "pw");
        app.launch();
        app.advance(1);
        ASSERT_NE(visible<MainMenuViewController>(), nullptr);
    }

    // The menu's first row, then `wait` seconds for the list's answer.
    DevicesListViewController* openList(const std::string& body, double wait = 1) {
        app.runtime.network().reply("listDevices.php", Reply{.body = body});
        openMenu();
        visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 0});
        app.advance(wait);
        return visible<DevicesListViewController>();
    }

    // The list with `devices`, then a tap on `row`; the location answer as scripted.
    iMapViewController* openMap(const std::string& devices, int row = 0, double wait = 1) {
        auto* list = openList(answer(devices));
        EXPECT_NE(list, nullptr);
        if (list == nullptr)
            return nullptr;
        list->devicesTBVw->userDidTapRow({0, row});
        app.advance(wait);
        return visible<iMapViewController>();
    }

    void replyLocation(const std::string& body, double delay = 0.05) {
        app.runtime.network().reply("locateDevice.php", Reply{.body = body, .delay = delay});
    }
    std::size_t locationRequests() {
        return app.runtime.network().requestsTo("locateDevice.php").size();
    }

    template <class Screen>
    Screen* visible() {
        return dynamic_cast<Screen*>(app.visibleScreen());
    }
    platform::ui::AlertView* alert() { return app.window().visibleAlert(); }
    std::string dump() { return platform::automation::dumpScreen(); }

    // A fresh app over fresh stores, for a table of cases in one test or another brand.
    void restart(Brand brand = testBrand()) {
        session_.reset();
        session_.emplace(std::move(brand));
    }

  private:
    std::optional<testing_support::HeadlessApp> session_{std::in_place, testBrand()};

  protected:
    // The same storage after restart(), so the reference stays good.
    testing_support::HeadlessApp& app = *session_;
};

}  // namespace device_screens
