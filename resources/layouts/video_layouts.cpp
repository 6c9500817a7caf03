/*
 * Builds the video list as one full-size table, and the four-clip screen as four stacked playback
 * panes on a black root that follows the window's size.
 */
#include "resources/layouts/video_layouts.h"

#include <cmath>
#include <string>

#include "platform/ui/player.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildVideosList(Size screen) {
    return makeTableScreen(screen, "videosList");
}

std::shared_ptr<View> buildFourVideos(Size screen) {
    auto root = std::make_shared<View>(Rect{0, 0, screen.width, screen.height});
    root->setBackgroundColor(Color::black());
    root->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // Bands are whole points. On a 480-tall screen each band is 120, so pane k starts at 3 + 120k
    // and is 117 tall, leaving a 3-point black seam between panes.
    const double band = std::trunc(screen.height / 4);
    for (int k = 0; k < 4; ++k) {
        auto pane = std::make_shared<PlayerPlaybackView>(
            Rect{3, 3 + k * band, std::trunc(screen.width - 6), band - 3});
        pane->setIdentifier("mPlaybackView" + std::to_string(k + 1));
        pane->setBackgroundColor(Color::rgb(28, 28, 30));
        root->addSubview(pane);
    }
    return root;
}

}  // namespace resources
