// A recording ordered with "Record Video", followed in virtual time until it is on the phone:
// the fetches every 10 s with "Auto Update" off and on, the moment's clips first in the
// download queue, "Recording ready" over the screen on top, the new mark in the mux list
// until the row is opened, two orders at once, and "No recording arrived" after 3 minutes.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/automation/screen_dump.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "service/service_settings.h"
#include "tests/support/headless_app.h"
#include "tests/support/time_zone.h"
#include "video/four_videos_view_controller.h"
#include "video/videos_list_view_controller.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;

class RecordingFollowTest : public ::testing::Test {
  protected:
    static constexpr int kRecordVideoRow = 4;
    static constexpr int kDevicesRow = 0;
    static constexpr int kVideosMuxRow = 5;
    static constexpr const char* kVideosPath = "getVideos.php";
    static constexpr const char* kManualPath = "request_manual_video.php";
    static constexpr double kAnswerDelay = 0.05;
    // The unit's old moment, a day before the test's clock starts.
    static constexpr long kDayAgo = -86400;

    // Loopback only: nothing opened by mistake leaves the machine.
    static Brand loopbackBrand() {
        Brand brand = wendleBrand();
        brand.streamHost = "127.0.0.1";
        brand.directionsBaseURL = "http://127.0.0.1:8001/";
        return brand;
    }

    RecordingFollowTest() {
        app.runtime.network().reply("vid_ftp/", Reply{.body = "clip bytes", .delay = 0.5});
        app.runtime.network().reply(kManualPath, Reply{.body = "success", .delay = kAnswerDelay});
        listMoments({kDayAgo});
    }

    void openMenu(bool autoUpdate) {
        app.rememberSignIn("demo", "pw");
        app.runtime.settings().setBool("isAutoUpdate", autoUpdate);
        app.launch();
        app.advance(1);
        ASSERT_NE(menu(), nullptr);
        // The old moment's clips are stored before anything is ordered.
        app.advance(20);
    }
    // Unix seconds `offset` from the test clock's start.
    long unixAt(long offset) {
        return static_cast<long>(start_ + platform::kUnixTimeOf2001) + offset;
    }
    std::string clipURL(int cam, long offset) {
        return service::videoFolderURL() + "unit7_" + std::to_string(cam) + "_" +
               std::to_string(unixAt(offset)) + ".mp4";
    }
    // The service's list from now on: four cameras of each moment, a second apart.
    void listMoments(const std::vector<long>& offsets) {
        std::string clips;
        for (long offset : offsets)
            for (int cam = 0; cam < 4; ++cam)
                clips += "<video><name>unit7 cam" + std::to_string(cam) + "</name><url>" +
                         clipURL(cam, offset + cam) + "</url><cam>" + std::to_string(cam) +
                         "</cam></video>";
        app.runtime.network().reply(
            kVideosPath, Reply{.body = "<response><status>success</status><videos>" + clips +
                                       "</videos></response>"});
    }
    // Orders a recording; returns when the service took it.
    double order() {
        menu()->mainMenuTBVw->userDidTapRow({0, kRecordVideoRow});
        app.advance(0.1);
        EXPECT_NE(dump().find("Request Issued!"), std::string::npos) << dump();
        return app.runtime.network().requestsTo(kManualPath).back().time + kAnswerDelay;
    }
    // The list's fetches after `since`, as offsets from it in milliseconds.
    std::vector<long> fetchesSince(double since) {
        std::vector<long> times;
        for (const auto& request : app.runtime.network().requestsTo(kVideosPath))
            if (request.time > since)
                times.push_back(std::lround((request.time - since) * 1000));
        return times;
    }
    // "HH:MM:SS" of Unix time `seconds`, in the test's zone (UTC).
    static std::string clockText(long seconds) {
        const auto time = static_cast<std::time_t>(seconds);
        char text[16];
        std::strftime(text, sizeof text, "%H:%M:%S", std::gmtime(&time));
        return text;
    }
    std::vector<std::string> notices() {
        std::vector<std::string> found;
        for (const auto& line : app.runtime.log().lines())
            if (line.starts_with("Recording follow: Recording ready") ||
                line.starts_with("Recording follow: No recording"))
                found.push_back(line.substr(line.find(": ") + 2));
        return found;
    }
    MainMenuViewController* menu() {
        for (const auto& screen : app.delegate().iDNavCntrlr()->viewControllers())
            if (auto* found = dynamic_cast<MainMenuViewController*>(screen.get()))
                return found;
        return nullptr;
    }
    std::string dump() { return platform::automation::dumpScreen(); }
    // Runs the clock until a notice shows (at most `seconds`); its line in the dump.
    std::string nextNotice(double seconds) {
        for (double waited = 0; waited < seconds; waited += 0.1) {
            const std::string screen = dump();
            if (const auto at = screen.find("notice: "); at != std::string::npos)
                return screen.substr(at + 8, screen.find('\n', at) - at - 8);
            app.advance(0.1);
        }
        return "";
    }
    static std::vector<long> tenSecondsApart(int count) {
        std::vector<long> times;
        for (int i = 1; i <= count; ++i)
            times.push_back(10000L * i);
        return times;
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::HeadlessApp app{loopbackBrand()};
    double start_ = app.runtime.runLoop().absoluteTime();
};

TEST_F(RecordingFollowTest,
       WithoutAutoUpdateTheListIsFetchedEveryTenSecondsUntilTheRecordingIsOnThePhone) {
    openMenu(false);
    const double ordered = order();
    app.advance(25);
    EXPECT_EQ(fetchesSince(ordered), tenSecondsApart(2));
    EXPECT_TRUE(notices().empty());

    // The unit's clock is behind ours: a moment up to a minute older than the order counts;
    // an older one not yet on the phone waits behind it.
    const long at = static_cast<long>(ordered) - 30;
    listMoments({kDayAgo, at - 3600, at});
    const std::string ready = "Recording ready: unit7 " + clockText(unixAt(at));
    EXPECT_EQ(nextNotice(30), ready);
    EXPECT_EQ(notices(), std::vector<std::string>{ready});
    std::vector<std::string> downloads;
    for (const auto& request : app.runtime.network().requestsTo("vid_ftp/"))
        if (request.time > ordered)
            downloads.push_back(request.url);
    ASSERT_EQ(downloads.size(), 4u);
    for (int cam = 0; cam < 4; ++cam)
        EXPECT_EQ(downloads[cam], clipURL(cam, at + cam));
    // Nothing is followed any more: no fetch after the one that found it.
    app.advance(60);
    EXPECT_EQ(fetchesSince(ordered), tenSecondsApart(3));
}

TEST_F(RecordingFollowTest,
       WithAutoUpdateTheChainServesWhileTheMenuIsOnTopAndTheFollowWhileItIsNot) {
    openMenu(true);
    const double ordered = order();
    app.advance(30);
    // Only the chain's fetches, each 10 s after an answer: none added.
    const auto all = fetchesSince(0);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_EQ(all[i] - all[i - 1], 10050) << "fetch " << i;

    // Over the device list the chain only re-arms; the follow fetches on its own.
    app.runtime.network().reply(
        "listDevices.php",
        Reply{.body = "<response><status>success</status><devices><device><serial>unit7"
                      "</serial><title>Delivery Van</title></device></devices></response>"});
    menu()->mainMenuTBVw->userDidTapRow({0, kDevicesRow});
    const double covered = app.runtime.runLoop().now();
    app.advance(30);
    EXPECT_EQ(fetchesSince(covered).size(), 3u);
    listMoments({kDayAgo, static_cast<long>(ordered) + 5});
    // Shown over the device list, the screen on top, with the title that list gave the unit.
    EXPECT_TRUE(nextNotice(30).starts_with("Recording ready: Delivery Van ")) << dump();
    EXPECT_EQ(notices().size(), 1u);
}

TEST_F(RecordingFollowTest, NothingWithinThreeMinutesSaysSoAndTheFetchesEnd) {
    openMenu(false);
    const double ordered = order();
    app.advance(179);
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(nextNotice(2), "No recording arrived");
    app.advance(60);
    EXPECT_EQ(fetchesSince(ordered), tenSecondsApart(17));
}

TEST_F(RecordingFollowTest, TwoOrdersAreFollowedEachToAMomentOfItsOwn) {
    openMenu(false);
    const double first = order();
    app.advance(5);
    const double second = order();
    listMoments({kDayAgo, static_cast<long>(first) + 2});
    app.advance(30);
    ASSERT_EQ(notices().size(), 1u);
    // The second order waits for a moment the first did not take (one taken later than the
    // window that groups a moment's clips).
    listMoments({kDayAgo, static_cast<long>(first) + 2, static_cast<long>(second) + 60});
    app.advance(40);
    ASSERT_EQ(notices().size(), 2u);
    EXPECT_NE(notices()[0], notices()[1]);
    app.advance(180);
    EXPECT_EQ(notices().size(), 2u);
}

TEST_F(RecordingFollowTest, TheArrivedMomentIsNewInTheMuxListUntilItIsOpened) {
    openMenu(false);
    const long at = static_cast<long>(order()) + 3;
    listMoments({kDayAgo, at});
    app.advance(40);
    ASSERT_EQ(notices().size(), 1u);

    menu()->mainMenuTBVw->userDidTapRow({0, kVideosMuxRow});
    app.advance(1);
    auto* list = dynamic_cast<VideosListViewController*>(app.visibleScreen());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tableData.size(), 2u);
    // The old moment is only stored; the new one is marked until its row is opened.
    EXPECT_NE(dump().find("label: stored"), std::string::npos) << dump();
    EXPECT_NE(dump().find("label: new"), std::string::npos) << dump();
    list->videosList->userDidTapRow({0, 1});
    app.advance(1);
    ASSERT_NE(dynamic_cast<FourVideosViewController*>(app.visibleScreen()), nullptr);
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
    app.advance(1);
    EXPECT_EQ(dump().find("label: new"), std::string::npos) << dump();
}

}  // namespace
