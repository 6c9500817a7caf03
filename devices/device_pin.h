#pragma once
// A device's pin on a map, as the device map and the alert map show it: one green pin,
// selected with its callout, the map centred on it.

#include <memory>

#include "devices/i_device_adress_annotation.h"
#include "platform/ui/map_view.h"

// Puts `pin` on `map` in place of `previous` (when there is one), selects it and its view
// without animation, and centres the map on it with a span of 0.2 degrees each way.
void showDevicePin(platform::ui::MapView& map,
                   const std::shared_ptr<iDeviceAdressAnnotation>& previous,
                   const std::shared_ptr<iDeviceAdressAnnotation>& pin);

// The pin's view: the map's reused "currentloc" view, or a new green one with a callout
// offset by (-5, 5); shown selected either way.
std::shared_ptr<platform::ui::AnnotationView> devicePinView(platform::ui::MapView& map);
