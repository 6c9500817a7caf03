#pragma once
// Where an alert happened: its device's pin at the alert's position.

#include <memory>
#include <string>

#include "alerts/alert.h"
#include "devices/i_device_adress_annotation.h"
#include "platform/ui/map_view.h"
#include "platform/ui/view_controller.h"

// The alert's pin: the device's title above, the alert's type and time below, instead of a
// device pin's last-fix and serial texts, which an alert does not have.
class AlertAnnotation : public iDeviceAdressAnnotation {
  public:
    AlertAnnotation(platform::ui::Coordinate2D coordinate, const Alert& alert);
    std::string title() const override { return mTitle; }
    std::string subtitle() const override { return alertLine_; }

  private:
    std::string alertLine_;
};

class AlertMapViewController : public platform::ui::ViewController,
                               public platform::ui::MapViewDelegate {
  public:
    explicit AlertMapViewController(std::string nibName);
    std::string screenName() const override { return "AlertMapViewController"; }

    void setChoosedAlert(std::shared_ptr<Alert> alert) { choosedAlert = std::move(alert); }

    void viewDidLoad() override;
    void refreshDevicesMap();

    std::shared_ptr<platform::ui::AnnotationView> mapViewViewForAnnotation(
        platform::ui::MapView& mapView, platform::ui::Annotation& annotation) override;

    std::shared_ptr<Alert> choosedAlert;
    platform::ui::MapView* alertMapView = nullptr;
    std::shared_ptr<iDeviceAdressAnnotation> addAnnotation;
    std::shared_ptr<platform::ui::AnnotationView> annView;
};
