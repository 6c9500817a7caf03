#include "resources/layouts/devices_layouts.h"

#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildDevicesList(Size screen) {
    return makeTableScreen(screen, "devicesTBVw");
}

std::shared_ptr<View> buildDeviceMap(Size screen) {
    auto root = makeMapScreen(screen, "devicesMapview");
    // Down in the left corner: clear of the bar, of the pin's callout in the middle and of
    // the tiles' credit on the right.
    constexpr double kWidth = 64, kHeight = 22, kInset = 8;
    auto length = makeBadge(Rect{kInset, screen.height - kInset - kHeight, kWidth, kHeight},
                            "routeLengthLbl", 13, kBadgeBackground);
    length->setAutoresizingMask(kFlexibleRightMargin | kFlexibleTopMargin);
    root->addSubview(length);
    return root;
}

}  // namespace resources
