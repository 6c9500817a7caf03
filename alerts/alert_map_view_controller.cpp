/*
 * Shows one alert on a map. viewDidLoad sets the map's delegate, then places a single
 * AlertAnnotation at the alert's position; its title is the device's title and its subtitle joins
 * the alert's type and time. refreshDevicesMap hands the previous pin to showDevicePin before it
 * remembers the new one. mapViewViewForAnnotation gives the device pin view for every pin except
 * the user's location.
 */
#include "alerts/alert_map_view_controller.h"

#include "devices/device_pin.h"

using namespace platform::ui;

namespace {

// "Overspeed, 2026-12-16 10:42:00": what happened and when; either alone when the other is
// missing.
std::string alertLine(const Alert& alert) {
    // Example: type "Overspeed" with no time gives "Overspeed", a time alone gives just the time,
    // and both missing gives an empty line.
    const std::string type = alert.alertTypesTitle.value_or("");
    const std::string time = alert.updateTimeStamp.value_or("");
    if (type.empty() || time.empty())
        return type + time;
    return type + ", " + time;
}

}  // namespace

AlertAnnotation::AlertAnnotation(Coordinate2D coordinate, const Alert& alert)
    : iDeviceAdressAnnotation(coordinate), alertLine_(alertLine(alert)) {
    mTitle = alert.deviceTitle.value_or("");
    // mSubTitle keeps the device id, but subtitle() returns the alert line instead.
    mSubTitle = alert.deviceId.value_or("");
}

AlertMapViewController::AlertMapViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void AlertMapViewController::viewDidLoad() {
    if (!choosedAlert)
        choosedAlert = std::make_shared<Alert>();
    setExtendsUnderTopBar(false);
    alertMapView = view().find<MapView>("alertMapView");
    // The delegate first: the map asks it for the pin's view as the pin is added.
    alertMapView->setDelegate(this);
    refreshDevicesMap();
    alertMapView->setShowsUserLocation(true);
    setTitle(choosedAlert->deviceTitle.value_or(""));
}

void AlertMapViewController::refreshDevicesMap() {
    auto pin = std::make_shared<AlertAnnotation>(choosedAlert->position(), *choosedAlert);
    showDevicePin(*alertMapView, addAnnotation, pin);
    addAnnotation = pin;
}

std::shared_ptr<AnnotationView> AlertMapViewController::mapViewViewForAnnotation(
    MapView& mapView, Annotation& annotation) {
    if (dynamic_cast<UserLocation*>(&annotation) != nullptr)
        return nullptr;
    // The view given last is also kept in annView.
    annView = devicePinView(mapView);
    return annView;
}
