/*
 * Places a device's pin on a map and builds its view. showDevicePin swaps out the previous pin,
 * selects the new one and centres a 0.2-degree region on it. devicePinView reuses a queued view by
 * identifier, or makes a green pin that shows a callout.
 */
#include "devices/device_pin.h"

#include <string>

using namespace platform::ui;

namespace {

// The region's width and height around the pin, in degrees.
constexpr double kSpanDegrees = 0.2;
// The reuse key under which the map queues these pin views.
const std::string kPinIdentifier = "currentloc";

}  // namespace

void showDevicePin(MapView& map, const std::shared_ptr<iDeviceAdressAnnotation>& previous,
                   const std::shared_ptr<iDeviceAdressAnnotation>& pin) {
    if (previous)
        map.removeAnnotation(*previous);
    map.addAnnotation(pin);
    map.selectAnnotation(*pin, false);
    // The map may have no view yet; when it does, that view is selected as well.
    if (AnnotationView* view = map.viewForAnnotation(*pin))
        view->setSelected(true);
    // Animated move to a 0.2 by 0.2 degree region centred on the pin.
    map.setRegion(CoordinateRegion{pin->coordinate(), {kSpanDegrees, kSpanDegrees}}, true);
}

std::shared_ptr<AnnotationView> devicePinView(MapView& map) {
    // The map gives a reused view its new annotation.
    if (auto reused = map.dequeueReusableAnnotationViewWithIdentifier(kPinIdentifier)) {
        reused->setSelected(true, true);
        return reused;
    }
    auto pin = std::make_shared<PinAnnotationView>(kPinIdentifier);
    pin->setPinColor(PinColor::Green);
    pin->setCanShowCallout(true);
    pin->setSelected(true, true);
    pin->setCalloutOffset(Point{-5, 5});
    return pin;
}
