// The live view beyond its panes and passes: Retry once a socket session has ended, one
// camera large, pictures shown as they come ("Smooth live view"), and no decoding while the
// window is minimized.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/automation_driver.h"
#include "platform/headless/headless_host.h"
#include "session/session_record.h"
#include "streaming/shown_sizes.h"
#include "tests/streaming/four_streams_screen.h"

namespace {

using namespace four_streams;

class LiveViewTest : public FourStreamsTest {
  protected:
    // The right bar items' titles, the info item as "info".
    std::vector<std::string> barItems(FourStreamsViewController& screen) {
        std::vector<std::string> titles;
        for (const auto& item : screen.navigationItem().rightBarButtonItems()) {
            if (item->systemItem == platform::ui::BarButtonSystemItem::Info)
                titles.push_back("info");
            else if (!item->title.empty())
                titles.push_back(item->title);
        }
        return titles;
    }
    void tapRetry(FourStreamsViewController& screen) {
        for (const auto& item : screen.navigationItem().rightBarButtonItems())
            if (item->title == "Retry") {
                auto action = item->action;
                action();
                return;
            }
        ADD_FAILURE() << "no Retry item";
    }
    // The width of the picture each slot holds (the test pictures are squares of distinct
    // sides), 0 for none.
    std::vector<int> slotWidths() {
        std::vector<int> widths;
        for (int camera = 0; camera < 4; ++camera) {
            const auto& picture = cameraSlots().currentImage(camera).decoded();
            widths.push_back(picture ? picture->width() : 0);
        }
        return widths;
    }
    std::vector<int> paneWidths(FourStreamsViewController& screen) {
        std::vector<int> widths;
        for (auto* pane : screen.cameraViews())
            widths.push_back(pane->picture() ? pane->picture()->width() : 0);
        return widths;
    }
    std::string firstFour() { return frame({pictures[0], pictures[1], pictures[2], pictures[3]}); }
    std::string nextFour() { return frame({pictures[4], pictures[5], pictures[6], pictures[7]}); }
};

// Every way a session ends by itself offers Retry; a tap starts a new session on the same
// screen with the figures from zero, and new pictures replace the last ones.
TEST_F(LiveViewTest, EverySessionEndingOffersRetryWhichStartsAFreshSession) {
    const struct {
        const char* ending;
        std::vector<Sockets::Step> steps;
        bool placeholders;  // reception failed: the panes show the placeholder
    } cases[] = {
        {"read error", {Sockets::bytes(firstFour()), Sockets::error(1.0)}, true},
        {"end before a frame", {Sockets::end(0.5)}, true},
        {"end after frames (server stopped)",
         {Sockets::bytes(firstFour()), Sockets::end(1.0)},
         false},
        {"stall inside a frame",
         {Sockets::bytes(firstFour()), Sockets::bytes(nextFour().substr(0, 150), 0.5)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        restart();
        openMenu();
        playStream(c.steps);
        auto* screen = open(true);
        advanceTo(0.3);
        EXPECT_FALSE(screen->offersRetry());
        EXPECT_EQ(barItems(*screen), (std::vector<std::string>{"info"}));

        advanceTo(13);
        ASSERT_TRUE(screen->offersRetry()) << dump();
        EXPECT_EQ(barItems(*screen), (std::vector<std::string>{"info", "Retry"}));
        EXPECT_NE(dump().find("item: Retry"), std::string::npos) << dump();
        const bool placeholder = screen->mCameraView1->imageName() == streaming::kNoSignalImageName;
        EXPECT_EQ(placeholder, c.placeholders);
        const auto shownBefore = screen->mCameraView1->picture();

        playStream({Sockets::bytes(nextFour(), 0.5)});
        tapRetry(*screen);
        EXPECT_FALSE(screen->offersRetry());
        EXPECT_EQ(barItems(*screen), (std::vector<std::string>{"info"}));
        EXPECT_EQ(screen->streamStatistics().frames_successful, 0);
        EXPECT_EQ(screen->streamStatistics().timer_after_connect_before_receive, 0);
        EXPECT_NE(dump().find("hud: Connecting to Server"), std::string::npos) << dump();
        // Until new pictures come, the panes keep what they showed.
        advanceTo(13.3);
        EXPECT_EQ(screen->mCameraView1->picture(), shownBefore);
        EXPECT_EQ(screen->mCameraView1->imageName() == streaming::kNoSignalImageName,
                  c.placeholders);

        advanceTo(15);
        const auto& connections = app.runtime.sockets().connections();
        ASSERT_EQ(connections.size(), 2u);
        EXPECT_TRUE(connections[0].closedAt.has_value());
        EXPECT_NE(connections[1].written.find("deviceid=ABC-123&"), std::string::npos);
        EXPECT_EQ(paneWidths(*screen), (std::vector<int>{40, 48, 56, 64}));
        EXPECT_EQ(screen->streamStatistics().frames_successful, 4);
        EXPECT_FALSE(screen->offersRetry());
    }
}

// The pictures of a stream that stopped keep their stale marks through the new session's
// start, until its own pictures come.
TEST_F(LiveViewTest, AfterRetryTheLastPicturesStayMarkedStaleUntilNewOnesCome) {
    playStream({Sockets::bytes(firstFour()), Sockets::end(0.5)});
    auto* screen = open(true);
    advanceTo(5);
    ASSERT_TRUE(screen->offersRetry());
    EXPECT_EQ(staleMarks()[0], "stale 4 s");

    playStream({Sockets::bytes(nextFour(), 2.0)});
    tapRetry(*screen);
    advanceTo(6.5);
    EXPECT_EQ(paneWidths(*screen), (std::vector<int>{8, 16, 24, 32}));
    EXPECT_NE(staleMarks()[0], "");
    advanceTo(8);
    EXPECT_EQ(paneWidths(*screen), (std::vector<int>{40, 48, 56, 64}));
    EXPECT_EQ(staleMarks()[0], "");
}

TEST_F(LiveViewTest, HttpModeNeverOffersRetry) {
    // No snapshot is ever answered.
    auto* screen = open(false);
    advanceTo(30);
    EXPECT_FALSE(screen->offersRetry());
    EXPECT_EQ(barItems(*screen), (std::vector<std::string>{"info"}));
}

// A double tap shows one camera over the whole content area, upright and on the side, and
// its pictures decode at that size; the others keep their panes' sizes while hidden.
TEST_F(LiveViewTest, ADoubleTapShowsOneCameraLargeAndAnotherGoesBackToFour) {
    platform::headless::HeadlessHost host{app.runtime};
    std::ostringstream out;
    platform::automation::AutomationDriver driver{host, out};
    auto* screen = open(false);
    app.window().setBounds({320, 524});
    const auto four = [&] {
        std::vector<Rect> frames;
        for (auto* pane : screen->cameraViews())
            frames.push_back(pane->frame());
        return frames;
    }();

    ASSERT_TRUE(driver.runCommand("double-tap mCameraView2").ok);
    EXPECT_EQ(screen->largeCamera(), 1);
    EXPECT_EQ(screen->mCameraView2->frame(), (Rect{0, 0, 320, 480}));
    for (int camera : {0, 2, 3})
        EXPECT_TRUE(screen->cameraViews()[camera]->isHidden()) << camera;
    EXPECT_EQ(screen->mCameraView1->frame(), four[0]);
    EXPECT_NE(dump().find("label: Camera 2\n"), std::string::npos) << dump();
    EXPECT_EQ(streaming::shownSizes().get(1), (platform::PixelSize{320, 480}));
    EXPECT_EQ(streaming::shownSizes().get(0), (platform::PixelSize{314, 117}));

    app.window().setBounds({480, 364});
    EXPECT_EQ(screen->mCameraView2->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(streaming::shownSizes().get(1), (platform::PixelSize{480, 320}));
    EXPECT_EQ(screen->mCameraView1->frame(), (Rect{0, 0, 235, 155}));

    app.window().setBounds({320, 524});
    ASSERT_TRUE(driver.runCommand("double-tap mCameraView2").ok);
    EXPECT_EQ(screen->largeCamera(), std::nullopt);
    for (int camera = 0; camera < 4; ++camera) {
        EXPECT_FALSE(screen->cameraViews()[camera]->isHidden()) << camera;
        EXPECT_EQ(screen->cameraViews()[camera]->frame(), four[camera]) << camera;
    }
    EXPECT_EQ(dump().find("Camera 2"), std::string::npos);
    EXPECT_EQ(streaming::shownSizes().get(1), (platform::PixelSize{314, 117}));
}

// With "Smooth live view" a picture reaches its pane as soon as it is decoded; without, at
// the next display pass (every 0.6 s).
TEST_F(LiveViewTest, SmoothLiveViewShowsEachPictureAsItComes) {
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "at the pass");
        restart();
        openMenu();
        SessionRecord::current()->isSmoothLiveView = smooth;
        // Frames every 0.1 s from 0.3 s after the screen opened.
        std::vector<Sockets::Step> steps{Sockets::bytes(firstFour(), 0.1)};
        for (int n = 0; n < 8; ++n)
            steps.push_back(Sockets::bytes(n % 2 == 0 ? nextFour() : firstFour(), 0.1));
        playStream(steps);
        auto* screen = open(true);
        advanceTo(0.55);
        EXPECT_EQ(paneWidths(*screen)[0] != 0, smooth);
        const auto countAt = screen->mCameraView1->pictureCount();
        advanceTo(1.15);
        const auto given = screen->mCameraView1->pictureCount() - countAt;
        if (smooth)
            EXPECT_GE(given, 4u);
        else
            EXPECT_EQ(given, 1u);
    }
}

// Minimized, the stream is read and counted but nothing is decoded: the slots keep their
// pictures. The first picture after the window shows again is decoded, even a repeat.
TEST_F(LiveViewTest, MinimizedNothingIsDecodedAndTheFirstPictureAfterIsShown) {
    playStream({Sockets::bytes(firstFour()), Sockets::bytes(nextFour(), 1.5),
                Sockets::bytes(nextFour(), 1.5)});
    auto* screen = open(true);
    advanceTo(1.0);
    ASSERT_EQ(slotWidths(), (std::vector<int>{8, 16, 24, 32}));
    app.runtime.windowShown().set(false);

    advanceTo(2.5);
    EXPECT_EQ(slotWidths(), (std::vector<int>{8, 16, 24, 32}));
    EXPECT_EQ(screen->streamStatistics().frames_successful, 8);
    EXPECT_EQ(cameraSlots().lastImageLength(0), static_cast<std::int32_t>(pictures[4].size()));

    app.runtime.windowShown().set(true);
    advanceTo(4.0);
    EXPECT_EQ(slotWidths(), (std::vector<int>{40, 48, 56, 64}));
    EXPECT_EQ(screen->streamStatistics().frames_successful, 8);
    EXPECT_EQ(screen->streamStatistics().frames_repeated, 4);
    advanceTo(4.3);
    EXPECT_EQ(paneWidths(*screen), (std::vector<int>{40, 48, 56, 64}));
}

}  // namespace
