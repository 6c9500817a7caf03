/*
 * Sets up the four-camera stream screen on top of the signed-in menu. SetUp prepares eight grey
 * JPEGs, from 8 to 64 pixels a side. open pushes a screen for one serial in socket or snapshot
 * mode and records when it was opened, and advanceTo measures time from that moment. Snapshot
 * answers and socket scripts are registered for the screen to fetch, while the remaining helpers
 * read panes, stale marks and visible overlays out of the window.
 */
#pragma once
// The four-camera stream screen pushed over the signed-in menu on the headless runtime, with
// the means to feed it: snapshots by HTTP, a scripted frame stream, and a look at its panes,
// stale marks and overlays.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "streaming/four_streams_view_controller.h"
#include "tests/devices/device_screens.h"
#include "tests/streaming/frame_packets.h"
#include "tests/support/test_pictures.h"

namespace four_streams {

using device_screens::Reply;
using frame_packets::frame;
using platform::ui::Rect;
using Sockets = platform::headless::ScriptedSockets;
using platform::ui::ProgressHUD;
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
        // Taken before the animated push, so the times given to advanceTo include the push.
        openedAt = app.runtime.runLoop().now();
        app.delegate().iDNavCntrlr()->pushViewController(screen, true);
        return screen.get();
    }
    // Moves the clock to `seconds` after the screen opened.
    void advanceTo(double seconds) {
        // For example, with the screen opened at 10 s and the clock at 10.3 s, advanceTo(1) moves
        // the clock on by 0.7 s.
        app.advance(openedAt + seconds - app.runtime.runLoop().now());
    }
    void answerSnapshots(int firstPicture, double delay = 0.05) {
        // Camera n is answered with pictures[firstPicture + n - 1]. firstPicture 4 therefore uses
        // pictures 4 to 7, and this is the highest start that stays within the eight pictures.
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
            // A missing or hidden mark counts as an empty string, so the vector always has four
            // entries, one per camera in order.
            marks.push_back(mark == nullptr || mark->isHidden() ? "" : mark->text());
        }
        return marks;
    }

    // The progress overlays showing anywhere in `root`.
    static std::vector<ProgressHUD*> overlaysIn(platform::ui::View& root) {
        std::vector<ProgressHUD*> found;
        // Walks the tree depth-first and collects only overlays that are showing, including nested
        // ones.
        for (const auto& view : root.subviews()) {
            if (auto* hud = dynamic_cast<ProgressHUD*>(view.get()); hud && hud->isShowing())
                found.push_back(hud);
            const auto deeper = overlaysIn(*view);
            found.insert(found.end(), deeper.begin(), deeper.end());
        }
        return found;
    }
    // Where `view` lies in the window.
    static Rect inWindow(const platform::ui::View& view) {
        Rect frame = view.frame();
        // Adds the origin of each ancestor. A view at (5, 5) inside a superview at (10, 20) ends
        // up at (15, 25).
        for (const auto* up = view.superview(); up != nullptr; up = up->superview()) {
            frame.x += up->frame().x;
            frame.y += up->frame().y;
        }
        return frame;
    }

    std::vector<std::string> pictures;
    double openedAt = 0;
};

}  // namespace four_streams
