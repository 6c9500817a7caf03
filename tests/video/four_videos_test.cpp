// The four-camera player: which clip each pane plays, the layout of the panes, failed
// players, and the end of the players with the screen.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brands/brands.h"
#include "platform/automation/screen_dump.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/service_settings.h"
#include "tests/support/headless_app.h"
#include "video/four_videos_view_controller.h"

namespace {

using platform::PlayerStatus;
using platform::ui::Rect;
using testing_support::HeadlessApp;

// Each test gets a fresh headless app under the demo brand, launched before any screen is pushed,
// so each pane's players, media sessions and log start empty.
class FourVideosTest : public ::testing::Test {
  protected:
    // The scripted network answers the video folder URL with status 200 and the body "clip"; the
    // player outcomes that matter are set per test on the runtime's media instead.
    FourVideosTest() {
        app.launch();
        app.runtime.network().reply(service::videoFolderURL(), {200, "clip"});
    }

    // A clip's URL under the service's video folder, in the form the list puts into a slot.
    std::string clip(const std::string& name) { return service::videoFolderURL() + name; }
    // The URL every pane is expected to fall back to when its slot is empty or its clip fails, so
    // tests compare players against it.
    std::string noSignal() { return service::baseURL() + service::endpoints::kNoSignalClip; }
    // The file URL of a name in the current run's documents directory, the form a file slot is
    // expected to resolve to.
    std::string documentsURL(const std::string& name) {
        return "file://" + (app.runtime.documentsDirectory() / name).string();
    }
    // Four bytes are enough: the file only has to exist for the screen to pick it.
    void storeInDocuments(const std::string& name) {
        std::ofstream(app.runtime.documentsDirectory() / name) << "clip";
    }

    // Opens the screen with the slots' texts, as the list does.
    FourVideosViewController& open(const std::array<std::optional<std::string>, 4>& slots) {
        // Once this returns, only the navigation controller's stack keeps the screen alive, so the
        // reference is used only until the screen is popped.
        auto screen = std::make_shared<FourVideosViewController>();
        screen->mux_cams_urls0 = slots[0];
        screen->mux_cams_urls1 = slots[1];
        screen->mux_cams_urls2 = slots[2];
        screen->mux_cams_urls3 = slots[3];
        app.delegate().iDNavCntrlr()->pushViewController(screen, false);
        return *screen;
    }

    // What each pane shows: its player's URL, "" while empty.
    static std::array<std::string, 4> shown(const FourVideosViewController& screen) {
        // Panes with no player attached keep the default empty string, which is what the tests
        // compare against while a clip is still loading.
        std::array<std::string, 4> urls;
        for (int k = 0; k < 4; ++k)
            if (const auto& player = screen.playbackViews()[k]->player())
                urls[k] = player->url();
        return urls;
    }

    HeadlessApp app{wendleBrand()};
};

// Slots 1 and 3 (cameras one and three) carry clips; slots 0 and 2 are empty, so those panes are
// given the no-signal URL rather than being left without a player.
TEST_F(FourVideosTest, CamerasOneAndThreeOnlyPlayTheNoSignalClipInTheOtherPanes) {
    auto& screen =
        open({std::nullopt, clip("unit7_1_900.mp4"), std::nullopt, clip("unit7_3_900.mp4")});
    const auto players = screen.players();
    EXPECT_EQ(players[0]->url(), noSignal());
    EXPECT_EQ(players[1]->url(), clip("unit7_1_900.mp4"));
    EXPECT_EQ(players[2]->url(), noSignal());
    EXPECT_EQ(players[3]->url(), clip("unit7_3_900.mp4"));
    // Loaded, not yet attached nor playing.
    EXPECT_EQ(shown(screen), (std::array<std::string, 4>{}));
    // Before any virtual time passes, the players exist with their URLs but none plays, and no
    // pane shows one.
    for (const auto& player : players)
        EXPECT_EQ(player->rate(), 0);

    // Half a second is enough for every scripted player to become ready, be attached to its pane
    // and start at rate 1.
    app.advance(0.5);
    EXPECT_EQ(shown(screen), (std::array<std::string, 4>{noSignal(), clip("unit7_1_900.mp4"),
                                                         noSignal(), clip("unit7_3_900.mp4")}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(players[k]->rate(), 1) << "pane " << k + 1;
        EXPECT_EQ(screen.playbackViews()[k]->videoFillMode(), platform::ui::VideoFillMode::Resize);
    }
    const std::string dump = platform::automation::dumpScreen();
    EXPECT_NE(dump.find("screen: FourVideosViewController"), std::string::npos) << dump;
    EXPECT_NE(dump.find("player mPlaybackView2: " + clip("unit7_1_900.mp4") + " ready\n"),
              std::string::npos)
        << dump;
    // Playing, the line says where: a second each second, though asked to play from inside
    // its ready notification.
    app.advance(1.0);
    // One second of virtual time moves a playing clip one second ahead, so playing from inside the
    // ready notification did take effect.
    EXPECT_EQ(players[1]->position(), 1);
    EXPECT_NE(platform::automation::dumpScreen().find(
                  "player mPlaybackView2: " + clip("unit7_1_900.mp4") + " ready at 00:0"),
              std::string::npos)
        << platform::automation::dumpScreen();
}

// Only the file name of the old install's path is kept and looked up in the current documents
// directory, where it was stored just before.
TEST_F(FourVideosTest, AFileTextPlaysTheClipOfThatNameFromTheDocumentsDirectory) {
    storeInDocuments("_unit7_1_900.mp4");
    auto& screen = open({"file:///var/old-install/Documents/_unit7_1_900.mp4", std::nullopt,
                         std::nullopt, std::nullopt});
    EXPECT_EQ(screen.players()[0]->url(), documentsURL("_unit7_1_900.mp4"));
    app.advance(0.5);
    EXPECT_EQ(shown(screen)[0], documentsURL("_unit7_1_900.mp4"));
    EXPECT_EQ(screen.players()[0]->status(), PlayerStatus::ReadyToPlay);
}

// Each text is rejected: a parent directory, the same written with encoded dots, an encoded slash
// inside a name, a scheme that is neither http nor file, and text with no scheme. The screen is
// built without being pushed, since only getURL is tested.
TEST_F(FourVideosTest, SlotTextsThatNameNoPlayableClipGiveNoContent) {
    struct Case {
        const char* text;
    };
    for (const Case& c : {Case{"file:///x/.."}, Case{"file:///x/%2E%2E"}, Case{"file:///x/a%2Fb"},
                          Case{"ftp://host/clip.mp4"}, Case{"not a url"}}) {
        FourVideosViewController screen;
        EXPECT_EQ(screen.getURL(c.text), "") << c.text;
    }
}

// A slot whose clip cannot be loaded plays the no-signal clip, as a slot without a clip does;
// the others play on.
TEST_F(FourVideosTest, AClipThatFailsToLoadGivesItsPaneTheNoSignalClip) {
    // The scripted media makes the "broken" clip fail to load, while the other slots load
    // normally.
    app.runtime.media().setOutcome("broken", PlayerStatus::Failed);
    auto& screen = open({clip("a.mp4"), clip("broken.mp4"), clip("c.mp4"), std::nullopt});
    // At 0.3 s the failed pane has already been handed the no-signal URL but shows nothing yet;
    // the fourth pane, empty from the start, already shows its no-signal clip.
    app.advance(0.3);
    EXPECT_EQ(shown(screen),
              (std::array<std::string, 4>{clip("a.mp4"), "", clip("c.mp4"), noSignal()}))
        << "empty while the no-signal clip loads, as an empty slot's pane";
    EXPECT_EQ(screen.players()[1]->url(), noSignal());
    app.advance(0.3);
    EXPECT_EQ(shown(screen),
              (std::array<std::string, 4>{clip("a.mp4"), noSignal(), clip("c.mp4"), noSignal()}));
    EXPECT_EQ(screen.players()[1]->rate(), 1);
    EXPECT_NE(platform::automation::dumpScreen().find("player mPlaybackView2: " + noSignal() +
                                                      " ready\n"),
              std::string::npos)
        << platform::automation::dumpScreen();
    // Five opens in order: the three slot clips, the fourth pane's no-signal clip, then the
    // no-signal clip that replaced the broken one.
    EXPECT_EQ(app.runtime.media().opened(),
              (std::vector<std::string>{clip("a.mp4"), clip("broken.mp4"), clip("c.mp4"),
                                        noSignal(), noSignal()}));
    // Five sessions were opened, and the failed player's was closed, which leaves four.
    EXPECT_EQ(app.runtime.media().openSessions(), 4) << "the failed player is gone";
}

// A clip that loads but cannot play on (its bytes end early) leaves its pane for the
// no-signal clip too, wherever it stops.
TEST_F(FourVideosTest, AClipWhosePlaybackFailsGivesItsPaneTheNoSignalClip) {
    // Playback that fails at once and playback that fails two seconds in both go through the same
    // replacement.
    for (const double stopsAt : {0.0, 2.0}) {
        SCOPED_TRACE(stopsAt);
        app.runtime.media().setPlaybackFailure("cut", stopsAt);
        auto& screen = open({std::nullopt, clip("cut.mp4"), std::nullopt, std::nullopt});
        app.advance(0.5);
        auto cut = screen.players()[1];
        ASSERT_EQ(shown(screen)[1], clip("cut.mp4")) << "it loaded, so it plays";
        EXPECT_EQ(cut->rate(), 1);
        // For the 2.0 case: 0.5 s already passed, plus 2.8 s, gives 3.3 s after the open, past the
        // failure.
        app.advance(stopsAt + 0.8);  // it fails a second after its last good one
        EXPECT_EQ(cut->status(), PlayerStatus::Failed);
        // The failed player keeps the position where it stopped and no longer plays.
        EXPECT_EQ(cut->position(), stopsAt);
        EXPECT_EQ(cut->rate(), 0);
        EXPECT_EQ(screen.players()[1]->url(), noSignal());
        // The pane lets go of the failed player as soon as it is replaced, so it stays empty until
        // the no-signal clip is ready.
        EXPECT_EQ(shown(screen)[1], "") << "left at once";
        app.advance(0.3);
        // Panes 1, 3 and 4 were empty slots, so after the replacement all four show the no-signal
        // clip.
        EXPECT_EQ(shown(screen),
                  (std::array<std::string, 4>{noSignal(), noSignal(), noSignal(), noSignal()}));
        EXPECT_EQ(screen.players()[1]->rate(), 1);
        // Popping ends this round's screen, so the next round pushes a fresh one with its own
        // players.
        app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
        app.advance(0.1);
    }
}

// Under a service that serves no clip at all, the no-signal clip fails too: the pane stays
// empty, and the screen does not try again and again.
TEST_F(FourVideosTest, WhenTheNoSignalClipFailsTooThePaneStaysEmpty) {
    // The no-signal clip fails to load too, so no fallback can succeed.
    app.runtime.media().setOutcome(service::endpoints::kNoSignalClip, PlayerStatus::Failed);
    app.runtime.media().setPlaybackFailure("cut", 0);
    app.runtime.media().setOutcome("broken", PlayerStatus::Failed);
    auto& screen = open({clip("broken.mp4"), clip("cut.mp4"), std::nullopt, clip("d.mp4")});
    // Five seconds leaves room for any repeated attempts to show up in the open count below.
    app.advance(5);
    EXPECT_EQ(shown(screen), (std::array<std::string, 4>{"", "", "", clip("d.mp4")}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(screen.players()[k]->url(), noSignal()) << "pane " << k + 1;
        EXPECT_EQ(screen.players()[k]->status(), PlayerStatus::Failed) << "pane " << k + 1;
    }
    // Six opens: broken, cut, the third slot's no-signal clip and d.mp4, then one no-signal clip
    // for each of the two failures. The failing no-signal clips open nothing more.
    EXPECT_EQ(app.runtime.media().opened().size(), 6u) << "the no-signal clip once per failure";
    // A pane without a player is shown as "(none)" in the dump.
    EXPECT_NE(platform::automation::dumpScreen().find("player mPlaybackView1: (none)"),
              std::string::npos);
}

// The screen bounds, the frame expected for each of the four panes, and the log line expected for
// the first pane.
struct LayoutCase {
    Rect bounds;
    std::array<Rect, 4> panes;
    const char* rect1Log;
};

class FourVideosLayoutTest : public FourVideosTest,
                             public ::testing::WithParamInterface<LayoutCase> {};

// The panes sit 3 points in from each side and are stacked in quarter bands. For a height of 504,
// a band is 126, each pane is 123 high, and the panes start at y = 3, 129, 255 and 381. For a
// height of 501, 125.25 is cut to 125, giving y = 3, 128, 253 and 378. For a width of 320.5, the
// width of 314.5 is cut to 314.
TEST_P(FourVideosLayoutTest, PanesTakeTruncatedQuarterBandsAtEachStatusChange) {
    auto& screen = open({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    // The frame is set before any player reports, so the layout done on the status changes uses
    // these bounds.
    screen.view().setFrame(GetParam().bounds);
    app.advance(0.5);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(screen.playbackViews()[k]->frame(), GetParam().panes[k]) << "pane " << k + 1;
    EXPECT_TRUE(app.runtime.log().contains(GetParam().rect1Log));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, FourVideosLayoutTest,
    ::testing::Values(
        LayoutCase{{0, 0, 320, 504},
                   {{{3, 3, 314, 123}, {3, 129, 314, 123}, {3, 255, 314, 123}, {3, 381, 314, 123}}},
                   "Rect1: {{3, 3}, {314, 123}}"},
        LayoutCase{{0, 0, 320, 501},
                   {{{3, 3, 314, 122}, {3, 128, 314, 122}, {3, 253, 314, 122}, {3, 378, 314, 122}}},
                   "Rect1: {{3, 3}, {314, 122}}"},
        LayoutCase{{0, 0, 320.5, 403},
                   {{{3, 3, 314, 97}, {3, 103, 314, 97}, {3, 203, 314, 97}, {3, 303, 314, 97}}},
                   "Rect1: {{3, 3}, {314, 97}}"}));

// The screen reference is kept inside the block and not used after the pop; only the shared
// players outlive it.
TEST_F(FourVideosTest, LeavingTheScreenStopsThePlayersAndEndsTheObservations) {
    std::array<std::shared_ptr<platform::ui::Player>, 4> players;
    {
        auto& screen = open({clip("a.mp4"), std::nullopt, std::nullopt, std::nullopt});
        players = screen.players();
        app.advance(0.5);
        ASSERT_EQ(players[0]->rate(), 1);
        app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
        for (const auto& player : players)
            EXPECT_EQ(player->rate(), 0) << "stopped at the pop";
    }
    // The extra tenth of a second lets the popped screen be released before the late reports
    // arrive.
    app.advance(0.1);  // the popped screen is released
    const auto logged = app.runtime.log().lines().size();
    // A late report reaches no screen.
    players[1]->mediaStatusChanged(PlayerStatus::Failed);
    players[2]->mediaStatusChanged(PlayerStatus::ReadyToPlay);
    EXPECT_EQ(app.runtime.log().lines().size(), logged);
    EXPECT_EQ(players[2]->rate(), 0);
    // Dropping the test's last references to the players closes every media session.
    players = {};
    EXPECT_EQ(app.runtime.media().openSessions(), 0);
}

// The screen is popped before its players report ready, so no layout runs, no "Rect1:" line is
// logged, and no session is left open.
TEST_F(FourVideosTest, AScreenLeftBeforeItsPlayersLoadNeverLaysOut) {
    open({clip("a.mp4"), clip("b.mp4"), std::nullopt, std::nullopt});
    app.delegate().iDNavCntrlr()->popViewControllerAnimated(false);
    app.advance(1);
    EXPECT_FALSE(app.runtime.log().contains("Rect1:"));
    EXPECT_EQ(app.runtime.media().openSessions(), 0);
}

}  // namespace
