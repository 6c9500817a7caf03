#include "alerts/alert.h"

#include "service/answer_numbers.h"

Alert Alert::fromRecord(const XMLRecord& record) {
    Alert alert;
    alert.age = record.optional("age");
    alert.alertTypesId = record.optional("alert_types_id");
    alert.alertTypesTitle = record.optional("alert_types_title");
    alert.deviceSerial = record.optional("device_serial");
    alert.deviceTitle = record.optional("device_title");
    alert.deviceId = record.optional("id");
    alert.latt = record.optional("lat");
    alert.longg = record.optional("lng");
    alert.deviceType = record.optional("type");
    alert.updateTimeStamp = record.optional("update_timestamp");
    alert.impactLevel = record.optional("level");
    return alert;
}

double Alert::latitude() const {
    return service::doubleValue(latt.value_or(""));
}

double Alert::longitude() const {
    return service::doubleValue(longg.value_or(""));
}
