// An alert's own clips on the headless runtime: the details' "Clips" button, shown when the
// latest clip list holds a moment of the alert's device within two minutes of its time, and
// the four-camera player it opens; the alert time read as UTC.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "alerts/alert_details_view_controller.h"
#include "alerts/alert_moment.h"
#include "alerts/alerts_view_controller.h"
#include "service/service_settings.h"
#include "tests/devices/device_screens.h"
#include "video/four_videos_view_controller.h"
#include "video/list_buffer.h"

namespace {

using device_screens::Reply;

// The alert's time, 2026-12-16 10:42:00 UTC, in seconds since the epoch.
constexpr std::int64_t kAlertTime = 1797417720;

const std::string kAlert =
    "<alert><alert_types_title>Overspeed</alert_types_title><device_serial>SN1</device_serial>"
    "<device_title>Van</device_title><update_timestamp>2026-12-16 10:42:00</update_timestamp>"
    "</alert>";

std::string clipURL(const std::string& serial, int cam, std::int64_t timestamp) {
    return service::videoFolderURL() + serial + "_" + std::to_string(cam) + "_" +
           std::to_string(timestamp) + ".mp4";
}

std::string clip(const std::string& serial, int cam, std::int64_t timestamp) {
    return "<video><name>" + serial + " cam " + std::to_string(cam) + "</name><url>" +
           clipURL(serial, cam, timestamp) + "</url><cam>" + std::to_string(cam) +
           "</cam><timestamp>" + std::to_string(timestamp) + "</timestamp></video>";
}

std::string clipList(const std::string& clips) {
    return "<response><status>success</status><videos>" + clips + "</videos></response>";
}

class AlertClipsTest : public device_screens::DeviceScreensTest {
  protected:
    // Signs in, the menu fetching `clips` as the clip list, then opens the details of
    // `alert`, the only one listed.
    AlertDetailsViewController* openDetails(const std::string& clips,
                                            const std::string& alert = kAlert) {
        app.runtime.network().reply("getVideos.php", Reply{.body = clipList(clips)});
        app.runtime.network().reply(
            "listAlerts.php", Reply{.body = "<response><status>success</status><alerts>" + alert +
                                            "</alerts></response>"});
        openMenu();
        return openDetailsFromTheMenu();
    }
    AlertDetailsViewController* openDetailsFromTheMenu() {
        visible<MainMenuViewController>()->mainMenuTBVw->userDidTapRow({0, 1});
        app.advance(0.5);
        auto* list = visible<AlertsViewController>();
        if (list == nullptr)
            return nullptr;
        list->alertsTBVw->userDidTapRow({0, 0});
        app.advance(0.1);
        return visible<AlertDetailsViewController>();
    }
    bool showsClips() { return dump().find("button: Clips\n") != std::string::npos; }
    std::filesystem::path bufferPath() {
        return app.runtime.documentsDirectory() / video::listBufferFileName("demo");
    }
};

TEST_F(AlertClipsTest, ClipsShowForAMomentOfTheAlertsDeviceWithinTwoMinutes) {
    struct Case {
        const char* name;
        std::string clips;
        std::string alert;
        bool shows;
    };
    // A moment's time is its first listed clip's, as the mux list has it.
    const Case cases[] = {
        {"at the alert's second", clip("SN1", 2, kAlertTime + 1) + clip("SN1", 1, kAlertTime),
         kAlert, true},
        {"119 s before", clip("SN1", 1, kAlertTime - 119), kAlert, true},
        {"120 s after", clip("SN1", 1, kAlertTime + 120), kAlert, true},
        {"120 s before", clip("SN1", 1, kAlertTime - 120), kAlert, true},
        {"121 s after", clip("SN1", 1, kAlertTime + 121), kAlert, false},
        {"121 s before", clip("SN1", 1, kAlertTime - 121), kAlert, false},
        {"another device's at the alert's second", clip("SN2", 1, kAlertTime), kAlert, false},
        {"a serial that only begins the same", clip("SN10", 1, kAlertTime), kAlert, false},
        {"an alert time that does not read", clip("SN1", 1, kAlertTime),
         "<alert><device_serial>SN1</device_serial>"
         "<update_timestamp>2026-12-16 10:42</update_timestamp></alert>",
         false},
        {"an alert without a serial", clip("SN1", 1, kAlertTime),
         "<alert><update_timestamp>2026-12-16 10:42:00</update_timestamp></alert>", false},
        {"no clips", "", kAlert, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        auto* details = openDetails(c.clips, c.alert);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(showsClips(), c.shows) << dump();
        EXPECT_NE(dump().find("button: Map\n"), std::string::npos);
    }
}

// The nearest of the device's moments plays, its slots from the device's clips alone (another
// unit's clip of the same second takes none), each from the phone's copy where there is one.
TEST_F(AlertClipsTest, ClipsOpensTheFourCameraPlayerOnTheNearestMoment) {
    const std::string clips = clip("SN1", 1, kAlertTime - 100) + clip("SN1", 4, kAlertTime + 33) +
                              clip("SN1", 3, kAlertTime + 32) + clip("SN1", 2, kAlertTime + 31) +
                              clip("SN1", 1, kAlertTime + 30) + clip("SN2", 1, kAlertTime + 30);
    std::ofstream(app.runtime.documentsDirectory() /
                  ("_sn1_2_" + std::to_string(kAlertTime + 31) + ".mp4"))
        << "clip";
    auto* details = openDetails(clips);
    ASSERT_NE(details, nullptr);
    auto* cell = details->alrtDetailsTBVw->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    auto* button = cell->contentView().find<platform::ui::Button>("clipsBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->frame(), (platform::ui::Rect{15, 105, 50, 50}));

    button->sendActionsForTouchUpInside();
    app.advance(0.1);
    auto* player = visible<FourVideosViewController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->mux_cams_urls0, clipURL("SN1", 4, kAlertTime + 33));
    EXPECT_EQ(player->mux_cams_urls1, clipURL("SN1", 1, kAlertTime + 30));
    EXPECT_EQ(player->mux_cams_urls2,
              "file://" + (app.runtime.documentsDirectory() /
                           ("_sn1_2_" + std::to_string(kAlertTime + 31) + ".mp4"))
                              .string());
    EXPECT_EQ(player->mux_cams_urls3, clipURL("SN1", 3, kAlertTime + 32));
}

// A list buffer file that cannot be written (a folder holds its name): the list fetched in
// this run serves all the same.
TEST_F(AlertClipsTest, TheListKeptInMemoryServesWithoutABufferFile) {
    std::filesystem::create_directory(bufferPath());
    ASSERT_NE(openDetails(clip("SN1", 1, kAlertTime)), nullptr);
    EXPECT_FALSE(video::loadBuffer(bufferPath()));
    EXPECT_TRUE(showsClips()) << dump();
}

TEST(AlertTimeTest, ReadsTheServicesTextAsUtcAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"1970-01-01 00:00:00", 0},
        {"2026-12-16 10:42:00", kAlertTime},
        {"2024-02-29 23:59:59", 1709251199},
        {"1969-12-31 23:59:59", -1},
        {"2023-02-29 00:00:00", std::nullopt},
        {"2026-13-01 00:00:00", std::nullopt},
        {"2026-12-16 24:00:00", std::nullopt},
        {"2026-12-16 10:60:00", std::nullopt},
        {"2026-12-16T10:42:00", std::nullopt},
        {"2026-12-16 10:42", std::nullopt},
        {"2026-12-16 10:42:00Z", std::nullopt},
        {"2026-12-16 10:42:0x", std::nullopt},
        {"+026-12-16 10:42:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utcSeconds(c.text), c.seconds) << c.text;
}

}  // namespace
