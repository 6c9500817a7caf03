// The four-camera stream screen on the headless runtime, pushed over the signed-in menu: the
// start of each mode, the display pass, the pane layout and the size pictures decode at, the
// stale marks, the info panel, the stream's overlay below the bar, a server that never
// answers, two stream screens on the stack, and what its departure leaves for the next
// screen.

#include "streaming/four_streams_view_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/streaming/four_streams_screen.h"

namespace {

using namespace four_streams;

TEST_F(FourStreamsTest, HttpModePollsAfterATenthAndShowsPicturesAtTheNextDisplayPass) {
    answerSnapshots(0);
    auto* screen = open(false, "ABC-123");
    EXPECT_EQ(screen->title(), "");
    advanceTo(0.55);
    const auto requests = app.runtime.network().requestsTo(".jpeg");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:8585/ABC-123/camera1.jpeg");
    EXPECT_NEAR(requests[0].time - openedAt, 0.1, 1e-9);
    // In the slots, not yet on screen: the panes change only at a display pass.
    EXPECT_NE(cameraSlots().currentImage(0).decoded(), nullptr);
    EXPECT_FALSE(showsPicture(screen->mCameraView1));

    advanceTo(0.65);
    for (auto* pane : screen->cameraViews())
        EXPECT_TRUE(showsPicture(pane));
    EXPECT_EQ(screen->streamStatistics().frames_successful, 4);
}

TEST_F(FourStreamsTest, SocketModeConnectsAfterAFifthAndShowsTheOverlayAndThePictures) {
    playStream({Sockets::bytes(frame({pictures[0], pictures[1], pictures[2], pictures[3]}))});
    auto* screen = open(true, "ABC-123");
    advanceTo(0.19);
    EXPECT_TRUE(app.runtime.sockets().connections().empty());
    advanceTo(0.21);
    ASSERT_EQ(app.runtime.sockets().connections().size(), 1u);
    EXPECT_NE(app.runtime.sockets().connections()[0].written.find("deviceid=ABC-123&"),
              std::string::npos);

    advanceTo(1.25);
    EXPECT_NE(dump().find("hud: Receiving.."), std::string::npos);
    for (auto* pane : screen->cameraViews())
        EXPECT_TRUE(showsPicture(pane));
    EXPECT_EQ(screen->streamStatistics().frames_successful, 4);
}

TEST_F(FourStreamsTest, PanesStackUprightAndFormAGridOnTheSide) {
    auto* screen = open(false);
    // The screen starts below the 44-point bar: its bounds are the window's less the bar.
    app.window().setBounds({320, 524});
    ASSERT_EQ(screen->view().bounds(), (Rect{0, 0, 320, 480}));
    const std::vector<Rect> upright{
        {3, 3, 314, 117}, {3, 123, 314, 117}, {3, 243, 314, 117}, {3, 363, 314, 117}};
    for (int camera = 0; camera < 4; ++camera)
        EXPECT_EQ(screen->cameraViews()[camera]->frame(), upright[camera]) << camera;

    app.window().setBounds({480, 364});
    ASSERT_EQ(screen->view().bounds(), (Rect{0, 0, 480, 320}));
    const std::vector<Rect> landscape{
        {0, 0, 235, 155}, {235, 0, 235, 155}, {0, 155, 235, 155}, {235, 155, 235, 155}};
    for (int camera = 0; camera < 4; ++camera)
        EXPECT_EQ(screen->cameraViews()[camera]->frame(), landscape[camera]) << camera;

    // Upright, only the named cameras move.
    app.window().setBounds({320, 524});
    screen->view().setFrame({0, 0, 320, 240});
    screen->relayoutPic("2");
    EXPECT_EQ(screen->mCameraView1->frame(), upright[0]);
    EXPECT_EQ(screen->mCameraView2->frame(), (Rect{3, 63, 314, 57}));
}

TEST_F(FourStreamsTest, AFrozenFeedIsMarkedStaleAfterThreeSecondsUntilTheNextPicture) {
    // One frame, then the connection stays open and says nothing.
    playStream({Sockets::bytes(frame({pictures[0], pictures[1], pictures[2], pictures[3]})),
                Sockets::bytes(frame({pictures[4], "", "", ""}), 6.0)});
    auto* screen = open(true);
    EXPECT_EQ(screen->staleAfterSeconds(), 3.0);
    // The pictures come at 0.22 s: not stale at the display pass at 3.0 s, stale at 3.6 s.
    advanceTo(3.01);
    EXPECT_EQ(staleMarks(), (std::vector<std::string>{"", "", "", ""}));
    advanceTo(3.61);
    EXPECT_EQ(staleMarks(),
              (std::vector<std::string>{"stale 3 s", "stale 3 s", "stale 3 s", "stale 3 s"}));

    // Camera 1's next picture clears its mark; the others stay marked.
    advanceTo(7.5);
    const auto after = staleMarks();
    EXPECT_EQ(after[0], "");
    EXPECT_NE(after[1], "");
}

// The panes' sizes in pixels reach the decoder: a picture larger than its pane comes out at
// the size it takes there, keeping its proportions; the pane still reports the size it was
// sent at.
TEST_F(FourStreamsTest, PicturesLargerThanTheirPanesDecodeAtTheSizeTheyTakeThere) {
    // Panes of 314 x 117 pixels. A 1280 x 320 picture is held by the pane's width (314 x
    // 79), a 160 x 960 one by its height (20 x 117); a smaller one stays as it is.
    const std::string wide = testing_support::greyJpeg(1280, 320);
    const std::string narrow = testing_support::greyJpeg(160, 960);
    const std::string small = greyJpeg(64);
    playStream({Sockets::bytes(frame({wide, narrow, small, ""}))});
    auto* screen = open(true);
    app.window().setBounds({320, 524});
    ASSERT_EQ(screen->mCameraView1->frame(), (Rect{3, 3, 314, 117}));
    advanceTo(1.25);

    const struct {
        int camera;
        int width, height;
    } expected[] = {{0, 314, 79}, {1, 20, 117}, {2, 64, 64}};
    for (const auto& e : expected) {
        const auto& picture = cameraSlots().currentImage(e.camera).decoded();
        ASSERT_NE(picture, nullptr) << e.camera;
        EXPECT_EQ(picture->width(), e.width) << e.camera;
        EXPECT_EQ(picture->height(), e.height) << e.camera;
    }
    EXPECT_EQ(screen->mCameraView1->imageSize(), (platform::ui::Size{1280, 320}));
}

TEST_F(FourStreamsTest, HttpModeMarksAPictureOlderThanTwoPollingPeriods) {
    answerSnapshots(0);
    auto* screen = open(false);
    advanceTo(0.5);
    // The same pictures again: repeats, nothing new is taken.
    answerSnapshots(0);
    advanceTo(2.0);
    EXPECT_EQ(staleMarks(), (std::vector<std::string>{"", "", "", ""}));
    // Polls from 1.3 s on take 4 x 0.05 s and wait 3 s after a camera 4 repeat: a period of
    // 3.2 s, so a picture is stale after 6.4 s. Camera 1's came at 0.15 s: not yet at the
    // pass at 6.0 s, stale at the one at 6.6 s.
    EXPECT_NEAR(screen->staleAfterSeconds(), 6.4, 1e-9);
    advanceTo(6.01);
    EXPECT_EQ(staleMarks()[0], "");
    advanceTo(6.61);
    EXPECT_EQ(staleMarks()[0], "stale 6 s");

    answerSnapshots(4);
    advanceTo(12.0);
    EXPECT_EQ(staleMarks()[0], "");
}

TEST_F(FourStreamsTest, InfoPanelShowsTheFiguresForThreeSecondsOverTheOverlay) {
    playStream({Sockets::bytes(frame({pictures[0], pictures[1], pictures[2], pictures[3]}))}, 0.5);
    auto* screen = open(true);
    const auto& items = screen->navigationItem().rightBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->systemItem, platform::ui::BarButtonSystemItem::FixedSpace);
    EXPECT_EQ(items[1]->systemItem, platform::ui::BarButtonSystemItem::Info);

    // Tapped while "Connecting to Server" shows: the panel takes its place.
    advanceTo(0.21);
    EXPECT_NE(dump().find("hud: Connecting to Server"), std::string::npos);
    items[1]->action();
    EXPECT_EQ(dump().find("Connecting to Server"), std::string::npos);
    EXPECT_NE(dump().find("hud: Not Connected | Server:\t127.0.0.1:8080"), std::string::npos);

    advanceTo(2.0);
    items[1]->action();
    const std::string shown = dump();
    EXPECT_NE(shown.find("hud: Connected | Server:\t127.0.0.1:8080\\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Frames: \t4"), std::string::npos) << shown;
    advanceTo(5.1);
    EXPECT_EQ(dump().find("hud: Connected"), std::string::npos);
}

TEST_F(FourStreamsTest, TheStreamsOverlayLeavesTheBarFreeAndASilentServerEndsIt) {
    // The server accepts and never sends a byte.
    playStream({});
    auto* screen = open(true);
    advanceTo(0.21);
    const auto overlays = overlaysIn(app.window());
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->labelText(), "Sending..");
    // Over the screen's view only, which starts below the bar.
    EXPECT_EQ(overlays[0]->superview(), &screen->view());
    EXPECT_EQ(inWindow(*overlays[0]).y, platform::ui::NavigationController::kBarHeight);
    EXPECT_EQ(overlays[0]->frame().height, screen->view().bounds().height);

    advanceTo(10.19);
    EXPECT_NE(dump().find("hud: Sending.."), std::string::npos) << dump();
    advanceTo(10.25);
    EXPECT_NE(dump().find("hud: Connection Error!"), std::string::npos) << dump();
    advanceTo(10.85);
    for (auto* pane : screen->cameraViews())
        EXPECT_EQ(pane->imageName(), streaming::kNoSignalImageName);

    app.delegate().iDNavCntrlr()->popViewControllerAnimated(true);
    app.advance(0.5);
    EXPECT_NE(visible<MainMenuViewController>(), nullptr);
}

// Only the screen on top is visible: one covered by another stream screen stops its polls.
TEST_F(FourStreamsTest, AStreamScreenUnderAnotherIsNotVisible) {
    answerSnapshots(0);
    auto* lower = open(false, "LOWER-1");
    advanceTo(0.5);
    auto* upper = open(false, "UPPER-2");
    EXPECT_FALSE(lower->isVisible());
    EXPECT_TRUE(upper->isVisible());
    app.advance(10);

    std::size_t lowerPolls = 0;
    for (const auto& request : app.runtime.network().requestsTo(".jpeg"))
        if (request.url.find("/LOWER-1/") != std::string::npos && request.time > openedAt + 4)
            ++lowerPolls;
    EXPECT_EQ(lowerPolls, 0u);
    EXPECT_FALSE(app.runtime.network().requestsTo("/UPPER-2/camera1.jpeg").empty());
}

TEST_F(FourStreamsTest, LeavingClosesTheStreamAndTheNextScreenStartsAfresh) {
    playStream({Sockets::bytes(frame({pictures[0], pictures[1], pictures[2], pictures[3]}))});
    open(true);
    advanceTo(1.5);
    ASSERT_NE(cameraSlots().currentImage(0).decoded(), nullptr);

    app.delegate().iDNavCntrlr()->popViewControllerAnimated(true);
    app.advance(0.5);
    EXPECT_TRUE(app.runtime.log().contains("dealloc1"));
    EXPECT_TRUE(app.runtime.sockets().connections()[0].closedAt.has_value());
    EXPECT_TRUE(cameraSlots().currentImage(0).empty());

    answerSnapshots(4, 5.0);
    auto* next = open(false);
    EXPECT_EQ(next->streamStatistics().frames_successful, 0);
    EXPECT_EQ(cameraSlots().lastImageLength(0), -1);
    EXPECT_TRUE(next->isVisible());
    advanceTo(1.0);
    for (auto* pane : next->cameraViews())
        EXPECT_FALSE(showsPicture(pane));
}

}  // namespace
