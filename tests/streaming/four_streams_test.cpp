// The four-camera stream screen on the headless runtime, pushed over the signed-in menu: the
// start of each mode, the display pass, the pane layout, the stale marks, the info panel,
// and what its departure leaves for the next screen.

#include "streaming/four_streams_view_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "tests/devices/device_screens.h"
#include "tests/streaming/frame_packets.h"
#include "tests/support/test_pictures.h"

namespace {

using device_screens::Reply;
using frame_packets::frame;
using platform::ui::Rect;
using Sockets = platform::headless::ScriptedSockets;
using streaming::cameraSlots;
using testing_support::greyJpeg;

class FourStreamsTest : public device_screens::DeviceScreensTest {
  protected:
    void SetUp() override {
        openMenu();
        for (int side : {8, 16, 24, 32, 40, 48, 56, 64})
            pictures.push_back(greyJpeg(side));
    }

    FourStreamsViewController* open(bool sockets, const std::string& serial = "ABC-123") {
        auto screen = std::make_shared<FourStreamsViewController>("FourStreamsViewController");
        screen->BBBKID = serial;
        screen->bSockets = sockets;
        screen->cams = sockets ? "9" : "4";
        openedAt = app.runtime.runLoop().now();
        app.delegate().iDNavCntrlr()->pushViewController(screen, true);
        return screen.get();
    }
    // Moves the clock to `seconds` after the screen opened.
    void advanceTo(double seconds) {
        app.advance(openedAt + seconds - app.runtime.runLoop().now());
    }
    void answerSnapshots(int firstPicture, double delay = 0.05) {
        for (int camera = 1; camera <= 4; ++camera)
            app.runtime.network().reply(
                "/camera" + std::to_string(camera) + ".jpeg",
                Reply{.body = pictures[firstPicture + camera - 1], .delay = delay});
    }
    void playStream(std::vector<Sockets::Step> steps, double connectDelay = 0) {
        app.runtime.sockets().script("127.0.0.1", 8080,
                                     {.connectDelay = connectDelay, .steps = std::move(steps)});
    }
    static bool showsPicture(const platform::ui::ImageView* pane) {
        return pane->picture() != nullptr;
    }
    std::vector<std::string> staleMarks() {
        std::vector<std::string> marks;
        for (int camera = 1; camera <= 4; ++camera) {
            auto* mark =
                app.window().find<platform::ui::Label>("staleMark" + std::to_string(camera));
            marks.push_back(mark == nullptr || mark->isHidden() ? "" : mark->text());
        }
        return marks;
    }

    std::vector<std::string> pictures;
    double openedAt = 0;
};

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

TEST_F(FourStreamsTest, AFrozenFeedIsMarkedStaleUntilTheNextPicture) {
    // One frame, then the connection stays open and says nothing.
    playStream({Sockets::bytes(frame({pictures[0], pictures[1], pictures[2], pictures[3]})),
                Sockets::bytes(frame({pictures[4], "", "", ""}), 6.0)});
    open(true);
    advanceTo(3.0);
    EXPECT_EQ(staleMarks(), (std::vector<std::string>{"", "", "", ""}));
    advanceTo(5.0);
    const auto marks = staleMarks();
    for (const auto& mark : marks)
        EXPECT_EQ(mark.rfind("stale ", 0), 0u) << mark;

    // Camera 1's next picture clears its mark; the others stay marked.
    advanceTo(7.5);
    const auto after = staleMarks();
    EXPECT_EQ(after[0], "");
    EXPECT_NE(after[1], "");
}

TEST_F(FourStreamsTest, HttpModeMarksAPictureOlderThanTwoPollingPeriods) {
    answerSnapshots(0);
    auto* screen = open(false);
    advanceTo(0.5);
    // The same pictures again: repeats, nothing new is taken.
    answerSnapshots(0);
    advanceTo(2.0);
    EXPECT_EQ(staleMarks(), (std::vector<std::string>{"", "", "", ""}));
    const double limit = screen->staleAfterSeconds();
    EXPECT_GT(limit, 6.0);
    advanceTo(limit + 1.5);
    EXPECT_NE(staleMarks()[0], "");

    answerSnapshots(4);
    advanceTo(limit + 5.5);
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
