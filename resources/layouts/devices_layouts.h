#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

// The device list: the table `devicesTBVw` over the whole view.
std::shared_ptr<platform::ui::View> buildDevicesList(platform::ui::Size screen);
// One device's map: the map `devicesMapview` over the whole view, and the route's length
// `routeLengthLbl` over it, hidden until a route is placed.
std::shared_ptr<platform::ui::View> buildDeviceMap(platform::ui::Size screen);

}  // namespace resources
