// Single-clip playback: the full-screen movie player over the list, its controls, its end,
// and the turning rule while it is up.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "brands/brands.h"
#include "platform/automation/automation_driver.h"
#include "platform/automation/screen_dump.h"
#include "platform/headless/headless_host.h"
#include "platform/ui/movie_player_view_controller.h"
#include "service/service_settings.h"
#include "tests/support/headless_app.h"
#include "video/clip_playback.h"

namespace {

using platform::PlayerStatus;
using platform::ui::MoviePlayerViewController;
using testing_support::HeadlessApp;

// Members are built before the constructor body runs, so app, host and driver exist when launch()
// is called.
class ClipPlaybackTest : public ::testing::Test {
  protected:
    ClipPlaybackTest() { app.launch(); }

    MoviePlayerViewController* moviePlayer() {
        // dynamic_cast gives null when nothing is presented or when the presented screen is some
        // other controller, so tests can check the player is gone.
        return dynamic_cast<MoviePlayerViewController*>(
            app.window().rootViewController()->presentedViewController());
    }
    // This is a plain substring search over the whole dump, so fragments such as " ready" or "
    // failed\n" match part of a line.
    bool dumpShows(const std::string& line) {
        return platform::automation::dumpScreen().find(line) != std::string::npos;
    }
    platform::automation::AutomationDriver::Result run(const std::string& command) {
        return driver.runCommand(command);
    }

    // Declaration order matters: host is built from app.runtime and driver from host and out, and
    // members initialise in this order.
    HeadlessApp app{wendleBrand()};
    platform::headless::HeadlessHost host{app.runtime};
    std::ostringstream out;
    platform::automation::AutomationDriver driver{host, out};
};

TEST_F(ClipPlaybackTest, PlaysTheLocalCopyFullScreenUntilDone) {
    std::ofstream(app.runtime.documentsDirectory() / "_unit7_1_900.mp4") << "clip";
    const std::string location =
        "file://" + (app.runtime.documentsDirectory() / "_unit7_1_900.mp4").string();
    // The player is presented over whatever screen is on top after launch.
    video::PlayVideoURL(*app.visibleScreen(), location);

    auto* player = moviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->moviePlayer().url(), location);
    EXPECT_EQ(player->moviePlayer().rate(), 1) << "asked to play at once";
    EXPECT_TRUE(dumpShows("screen: MPMoviePlayerViewController"));

    // timeText truncates, so any position from 2 s up to just under 3 s reads 00:02.
    app.advance(2.5);
    EXPECT_TRUE(dumpShows("player moviePlayerView: " + location + " ready"));
    EXPECT_TRUE(dumpShows("label: 00:02 / 00:10"));
    EXPECT_TRUE(dumpShows("button: Pause"));
    EXPECT_FALSE(dumpShows(MoviePlayerViewController::kCannotPlayText));
    // Nothing turns the phone but the player: while it is up, Wendle allows landscape.
    EXPECT_EQ(app.delegate().applicationSupportedInterfaceOrientationsForWindow(app.window()),
              platform::ui::kOrientationMaskAllButUpsideDown);

    // While paused, 3 seconds of clock leave the position unchanged.
    ASSERT_TRUE(run("tap \"Pause\"").ok);
    app.advance(3);
    EXPECT_TRUE(dumpShows("label: 00:02 / 00:10"));
    ASSERT_TRUE(run("tap \"Play\"").ok);
    // 20 s is far past the 10 s length: the clip stops at its end instead of looping, and the
    // button turns back to Play.
    app.advance(20);
    EXPECT_TRUE(dumpShows("label: 00:10 / 00:10")) << "plays once, to its end";
    EXPECT_TRUE(dumpShows("button: Play"));

    // The weak_ptr is taken before Done, so the test can later check that the controller itself
    // was released.
    std::weak_ptr<platform::ui::ViewController> gone = player->weak_from_this();
    ASSERT_TRUE(run("tap \"Done\"").ok);
    EXPECT_EQ(moviePlayer(), nullptr);
    EXPECT_EQ(app.delegate().applicationSupportedInterfaceOrientationsForWindow(app.window()),
              platform::ui::kOrientationMaskPortrait);
    // Release is checked only after a short advance, because the controller and its media session
    // go after the dismissal has run.
    app.advance(0.1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(app.runtime.media().openSessions(), 0) << "the player goes with its screen";
}

TEST_F(ClipPlaybackTest, TheMediaServiceDecidesWhetherAClipLoads) {
    struct Case {
        const char* name;
        std::string location;
        PlayerStatus status;
    };
    app.runtime.network().reply("/vid_ftp/ok.mp4", {200, "clip"});
    app.runtime.network().reply("/vid_ftp/missing.mp4", {404, ""});
    // Two cases go through the scripted network, while the others fail without a scripted reply:
    // an address nothing answers, a missing local file, and an empty URL.
    const Case cases[] = {
        {"a clip the service has", service::videoFolderURL() + "ok.mp4", PlayerStatus::ReadyToPlay},
        {"an error page", service::videoFolderURL() + "missing.mp4", PlayerStatus::Failed},
        {"an unreachable server", "http://127.0.0.1:9/clip.mp4", PlayerStatus::Failed},
        {"a local copy that is not there",
         "file://" + (app.runtime.documentsDirectory() / "none.mp4").string(),
         PlayerStatus::Failed},
        {"no URL at all", "", PlayerStatus::Failed},
    };
    for (const Case& c : cases) {
        video::PlayVideoURL(*app.visibleScreen(), c.location);
        ASSERT_NE(moviePlayer(), nullptr) << c.name;
        // Loading is asynchronous, so every status starts as Unknown right after presenting,
        // whatever the outcome will be.
        EXPECT_EQ(moviePlayer()->moviePlayer().status(), PlayerStatus::Unknown) << c.name;
        app.advance(0.5);
        EXPECT_EQ(moviePlayer()->moviePlayer().status(), c.status) << c.name;
        // Each case is dismissed and given 0.1 s, so moviePlayer() in the next case sees a fresh
        // player, not the previous one.
        ASSERT_TRUE(run("tap \"Done\"").ok) << c.name;
        app.advance(0.1);
    }
}

// A clip that cannot be loaded says so where its picture would be; nothing offers to play
// or pause it, and Done still leaves.
TEST_F(ClipPlaybackTest, AClipThatFailsToLoadSaysItCannotBePlayed) {
    app.runtime.network().reply("/vid_ftp/broken.mp4", {500, "Internal Server Error"});
    video::PlayVideoURL(*app.visibleScreen(), service::videoFolderURL() + "broken.mp4");
    ASSERT_NE(moviePlayer(), nullptr);
    // Until the load fails, the player shows Pause because it was asked to play at once.
    EXPECT_TRUE(dumpShows("button: Pause")) << "loading, asked to play";
    EXPECT_FALSE(dumpShows(MoviePlayerViewController::kCannotPlayText));

    app.advance(0.5);
    const std::string dump = platform::automation::dumpScreen();
    EXPECT_NE(dump.find("label: This clip cannot be played\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" failed\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("button: Pause"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("button: Play"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("00:00 / "), std::string::npos) << "no time for a clip that has none";
    // The tap fails because no Play button exists, so the rate stays 0.
    EXPECT_FALSE(run("tap \"Play\"").ok);
    EXPECT_EQ(moviePlayer()->moviePlayer().rate(), 0);

    ASSERT_TRUE(run("tap \"Done\"").ok);
    EXPECT_EQ(moviePlayer(), nullptr);
    app.advance(0.1);
    EXPECT_EQ(app.runtime.media().openSessions(), 0);
}

// A clip that loads and then cannot play on (its bytes end early) says so too, whether it
// stops at once or part way; until then it played as any clip.
TEST_F(ClipPlaybackTest, AClipWhosePlaybackFailsSaysItCannotBePlayed) {
    // The single reply registered for the folder path is what cut.mp4 is served with in both
    // rounds.
    app.runtime.network().reply("/vid_ftp/", {200, "clip"});
    for (const int stopsAt : {0, 3}) {
        SCOPED_TRACE(stopsAt);
        // The headless media is told to stop cut.mp4 at stopsAt seconds.
        app.runtime.media().setPlaybackFailure("cut.mp4", stopsAt);
        video::PlayVideoURL(*app.visibleScreen(), service::videoFolderURL() + "cut.mp4");
        // For stopsAt 3 the clock moves 3.7 s, and the label reads 00:03 / 00:10 with Pause and
        // ready still shown. The failure appears only after the next second.
        app.advance(0.2 + stopsAt + 0.5);
        EXPECT_TRUE(
            dumpShows("label: " + MoviePlayerViewController::timeText(stopsAt) + " / 00:10"))
            << platform::automation::dumpScreen();
        EXPECT_TRUE(dumpShows("button: Pause"));
        EXPECT_TRUE(dumpShows(" ready"));

        app.advance(1);
        const std::string dump = platform::automation::dumpScreen();
        EXPECT_EQ(moviePlayer()->moviePlayer().status(), PlayerStatus::Failed);
        EXPECT_NE(dump.find("label: This clip cannot be played\n"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("button: Pause"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("button: Play"), std::string::npos) << dump;
        EXPECT_EQ(dump.find(" / 00:10"), std::string::npos) << dump;
        EXPECT_TRUE(dumpShows("button: Done"));
        // Five more seconds leave the position at stopsAt, showing that a failed clip does not
        // advance.
        app.advance(5);
        EXPECT_EQ(moviePlayer()->moviePlayer().position(), stopsAt) << "it stopped there";
        ASSERT_TRUE(run("tap \"Done\"").ok);
        app.advance(0.1);
    }
}

TEST(PlayerModel, StatusObserversHearChangesOnlyWhileTheirObservationLasts) {
    // The runtime is built first so that the player's load runs on its clock.
    platform::headless::HeadlessRuntime runtime;
    runtime.network().reply("/clip.mp4", {200, "clip"});
    auto player = platform::ui::Player::create("http://127.0.0.1/clip.mp4");
    int dropped = 0, kept = 0, scoped = 0;
    auto droppedObservation = player->observeStatus([&](platform::ui::Player&) { ++dropped; });
    auto keptObservation = player->observeStatus([&](platform::ui::Player&) { ++kept; });
    platform::ui::Observation scopedObservation;
    {
        platform::Scope scope;
        // Ending with the scope ties this observation's life to scope, so it stops at the closing
        // brace even though the handle lives on.
        scopedObservation = player->observeStatus([&](platform::ui::Player&) { ++scoped; });
        scopedObservation.endWith(scope);
    }
    EXPECT_FALSE(scopedObservation.isActive());
    // Assigning an empty Observation ends the dropped observer before any status change happens.
    droppedObservation = {};
    EXPECT_EQ(kept, 0) << "no call for the status at registration";
    runtime.advance(0.5);
    EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    // Exactly one change, Unknown to ReadyToPlay, happens, and only the kept observer hears it.
    EXPECT_EQ((std::array{dropped, kept, scoped}), (std::array{0, 1, 0}));
}

TEST(PlayerModel, TimeTextIsMinutesAndSeconds) {
    EXPECT_EQ(MoviePlayerViewController::timeText(0), "00:00");
    // Fractions are dropped (65.9 gives 01:05), negatives clamp to 00:00, and 3600 gives 60:00
    // because minutes do not roll into hours.
    EXPECT_EQ(MoviePlayerViewController::timeText(65.9), "01:05");
    EXPECT_EQ(MoviePlayerViewController::timeText(-3), "00:00");
    EXPECT_EQ(MoviePlayerViewController::timeText(3600), "60:00");
}

}  // namespace
