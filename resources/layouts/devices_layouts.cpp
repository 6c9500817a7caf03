#include "resources/layouts/devices_layouts.h"

#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildDevicesList(Size screen) {
    return makeTableScreen(screen, "devicesTBVw");
}

std::shared_ptr<View> buildDeviceMap(Size screen) {
    return makeMapScreen(screen, "devicesMapview");
}

}  // namespace resources
