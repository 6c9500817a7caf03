#pragma once
// One alert of the signed-in account, as the service's `alert` records tell it. Shown
// exactly as received; the details and the map share the list's record.

#include <optional>
#include <string>

#include "platform/ui/map_view.h"
#include "service/xml_record.h"

class Alert {
  public:
    // Absent elements leave a field empty (none).
    std::optional<std::string> age;
    std::optional<std::string> alertTypesId;
    std::optional<std::string> alertTypesTitle;
    std::optional<std::string> deviceSerial;
    std::optional<std::string> deviceTitle;
    std::optional<std::string> deviceId;
    std::optional<std::string> latt;
    std::optional<std::string> longg;
    std::optional<std::string> deviceType;
    std::optional<std::string> updateTimeStamp;
    std::optional<std::string> impactLevel;

    // The fields from one `alert` record.
    static Alert fromRecord(const XMLRecord& record);

    // Where it happened (see answerPosition: no position reads as 0, 0).
    platform::ui::Coordinate2D position() const;
};
