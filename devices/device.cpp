/*
 * Reads the service's device records into Device objects. fillBaseFields copies a record's texts
 * and hands the serial and title to the current session record. The list and map readers then turn
 * the age texts into seconds and build their status texts from them. The position comes from the
 * lat and lng texts through answerPosition.
 */
#include "devices/device.h"

#include "devices/answer_position.h"
#include "platform/format.h"
#include "service/answer_numbers.h"
#include "session/session_record.h"

void Device::fillBaseFields(const XMLRecord& record) {
    age = record.optional("age");
    deviceId = record.optional("id");
    latt = record.optional("lat");
    longg = record.optional("lng");
    macAddress = record.optional("mac");
    serialNo = record.optional("serial");
    title = record.optional("title");
    updateDate = record.optional("update_timestamp");
    // Only when a session exists; inside this if, `record` is the session record and hides the XML
    // parameter. devicesWithBaseFields also passes through here, so every device read records its
    // title.
    if (auto* record = SessionRecord::current())
        record->rememberDeviceTitle(serialNo, title);
}

void Device::readAges(const XMLRecord& record) {
    // An absent or empty age becomes -1, which isRecent rejects, so it reads as never seen.
    age_sec = ageInSeconds(age);
    gps_age = record.optional("gps_age");
    gps_age_sec = ageInSeconds(gps_age);
}

namespace {

// Ages past this many seconds (about 11.6 days) count as never seen / no fix.
constexpr std::int64_t kRecentLimit = 1000000;

// Recent means 0 to 1,000,000 seconds inclusive; -1 and anything larger fail.
bool isRecent(std::int64_t seconds) {
    return seconds >= 0 && seconds <= kRecentLimit;
}

}  // namespace

void Device::readForList(const XMLRecord& record) {
    fillBaseFields(record);
    readAges(record);
    // Traced: age 10 gives "Active"; 40 gives "Seen 40 s"; 86400 still gives seconds; 90000 gives
    // "Seen 1 days ago" (90000 / 86400 = 1); -1 or 2,000,000 gives "Never seen".
    if (!isRecent(age_sec))
        lastSeen = platform::format("Never seen, \tid: %@", macAddress);
    else if (age_sec < 30)
        lastSeen = platform::format("Active, \tid: %@", macAddress);
    else if (age_sec <= 86400)
        lastSeen = platform::format("Seen %ld s, \tid: %@", age_sec, macAddress);
    else
        lastSeen = platform::format("Seen %d days ago, \tid: %@", age_sec / 86400, macAddress);
    // The GPS age follows the same rule: 12 gives "GPS Fix 12 s", -1 gives "No recent fix".
    lastFix = isRecent(gps_age_sec) ? platform::format("GPS Fix %d s", gps_age_sec)
                                    : std::string("No recent fix");
}

void Device::readForMap(const XMLRecord& record) {
    fillBaseFields(record);
    readAges(record);
    // No Active or days branches and no mac here: 200000 reads "Seen 200000 s".
    lastSeen =
        isRecent(age_sec) ? platform::format("Seen %ld s", age_sec) : std::string("Never seen");
    lastFix = isRecent(gps_age_sec) ? platform::format("GPS Fix %ld s", gps_age_sec)
                                    : std::string("No recent fix");
}

platform::ui::Coordinate2D Device::position() const {
    return answerPosition(latt, longg);
}

std::int64_t ageInSeconds(const std::optional<std::string>& text) {
    // An empty text counts as absent, so it never reaches intValue.
    if (!text || text->empty())
        return -1;
    return service::intValue(*text);
}

std::vector<std::shared_ptr<Device>> devicesWithBaseFields(const XMLResult& result) {
    std::vector<std::shared_ptr<Device>> devices;
    // One device per record, so the vector never grows past this.
    devices.reserve(result.values.size());
    for (const XMLRecord& record : result.values) {
        auto device = std::make_shared<Device>();
        device->fillBaseFields(record);
        devices.push_back(std::move(device));
    }
    return devices;
}
