#pragma once
// One device on a map. The pin starts from the record as the list left it, moves with
// each location answer, and while "Auto Update" is on the position is asked for again
// every 30 seconds. "R" draws the driving route to the brand's destination, once, and shows
// its driving length over the map; when no route comes it says "No route found" and may be
// pressed again.

#include <memory>
#include <optional>
#include <string>

#include "devices/device.h"
#include "devices/i_device_adress_annotation.h"
#include "platform/scope.h"
#include "platform/ui/map_view.h"
#include "platform/ui/view_controller.h"
#include "service/auto_update_timer.h"

class DeviceLocationRequest;

class iMapViewController : public platform::ui::ViewController,
                           public platform::ui::MapViewDelegate {
  public:
    explicit iMapViewController(std::string nibName);
    ~iMapViewController() override;
    std::string screenName() const override { return "iMapViewController"; }

    // Given by the opener before the view loads; the list shares the record.
    void setSelectedDevice(std::shared_ptr<Device> device) { selectedDevice = std::move(device); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void callWSForDeviceLocation();
    void refreshDevicesMap();
    void startAutoUpdateTimer();
    void updateMap();
    void drawDeviceroutemMap();

    std::shared_ptr<platform::ui::AnnotationView> mapViewViewForAnnotation(
        platform::ui::MapView& mapView, platform::ui::Annotation& annotation) override;

    std::shared_ptr<Device> selectedDevice;
    platform::ui::MapView* devicesMapview = nullptr;
    // The placed route's length; hidden while there is none.
    platform::ui::Label* routeLengthLbl = nullptr;
    std::shared_ptr<platform::ui::BarButtonItem> refreshBBtn;
    std::shared_ptr<platform::ui::BarButtonItem> routeBBtn;
    std::shared_ptr<iDeviceAdressAnnotation> addAnnotation;
    std::shared_ptr<platform::ui::AnnotationView> annView;
    std::shared_ptr<platform::ui::RouteAnnotation> polyLineannotation;
    service::AutoUpdateTimer autoUpdateTimer{scope(), 30};

    bool isRouteFetchRunning() const { return routeWorker_.has_value(); }

  private:
    friend class DeviceLocationRequest;
    // The location request's outcomes that concern the map.
    void deviceLocationDidChange();
    void deviceLocationAnswerWasError();

    // Outlives the screen while its request runs, so that a late answer still reaches
    // the shared record.
    std::shared_ptr<DeviceLocationRequest> locationRequest_;
    std::optional<platform::WorkerId> routeWorker_;
};
