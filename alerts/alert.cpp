/*
 * Turns one parsed `alert` record into an Alert by copying each element, by name, into its
 * optional field. It also gives the alert's map position from its latitude and longitude texts.
 */
#include "alerts/alert.h"

#include "devices/answer_position.h"
#include "session/session_record.h"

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
    // Only while a session is current, each parsed alert passes its device serial and title to the
    // session record.
    if (auto* record = SessionRecord::current())
        record->rememberDeviceTitle(alert.deviceSerial, alert.deviceTitle);
    return alert;
}

platform::ui::Coordinate2D Alert::position() const {
    return answerPosition(latt, longg);
}
