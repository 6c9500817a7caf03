#pragma once
// A device's pin: its position and the texts of its callout. The alert map uses it too,
// with the device identifier in place of the serial number.

#include <string>

#include "platform/ui/map_view.h"

class iDeviceAdressAnnotation : public platform::ui::Annotation {
  public:
    explicit iDeviceAdressAnnotation(platform::ui::Coordinate2D coordinate)
        : coordinate_(coordinate) {}

    platform::ui::Coordinate2D coordinate() const override { return coordinate_; }
    // The callout: the last fix above, the serial number and the last-seen text below.
    std::string title() const override { return mlastFix; }
    std::string subtitle() const override;

    std::string mTitle;  // kept, not shown
    std::string mSubTitle;
    std::string mlastSeen;
    std::string mlastFix;

  private:
    platform::ui::Coordinate2D coordinate_;
};
