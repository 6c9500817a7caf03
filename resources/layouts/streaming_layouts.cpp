/*
 * Builds the four-camera live screen on black. It holds four image panes, each with a hidden stale
 * badge, one badge for the camera shown alone, and a large activity indicator in the middle.
 */
#include "resources/layouts/streaming_layouts.h"

#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildFourStreams(Size screen) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", Color::black());
    // Cameras are numbered 1 to 4, and each pane and its badge carry that number in their names,
    // for example mCameraView2 and staleMark2.
    for (int camera = 1; camera <= 4; ++camera) {
        // Every pane starts at the origin, one quarter of the screen tall.
        auto pane = std::make_shared<ImageView>(Rect{0, 0, screen.width, screen.height / 4});
        pane->setIdentifier("mCameraView" + std::to_string(camera));
        pane->setBackgroundColor(Color::rgb(28, 28, 30));
        pane->addSubview(makeBadge(Rect{0, 0, 86, 18}, "staleMark" + std::to_string(camera), 11,
                                   Color{204, 51, 0, 217}));
        root->addSubview(pane);
    }
    // Names the camera shown alone over the whole screen.
    root->addSubview(makeBadge(Rect{8, 8, 90, 22}, "largeCameraLabel", 13, kBadgeBackground));
    auto spinner = std::make_shared<ActivityIndicatorView>(
        ActivityIndicatorViewStyle::WhiteLarge,
        Rect{screen.width / 2 - 18, screen.height / 2 - 18, 37, 37});
    spinner->setIdentifier("activityIndicator");
    root->addSubview(spinner);
    return root;
}

}  // namespace resources
