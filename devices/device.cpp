#include "devices/device.h"

#include "platform/format.h"
#include "service/answer_numbers.h"

namespace {

std::optional<std::string> element(const XMLRecord& record, std::string_view name) {
    if (!record.contains(name))
        return std::nullopt;
    return std::string(record.at(name));
}

}  // namespace

void Device::fillBaseFields(const XMLRecord& record) {
    age = element(record, "age");
    deviceId = element(record, "id");
    latt = element(record, "lat");
    longg = element(record, "lng");
    macAddress = element(record, "mac");
    serialNo = element(record, "serial");
    title = element(record, "title");
    updateDate = element(record, "update_timestamp");
}

void Device::readAges(const XMLRecord& record) {
    age_sec = ageInSeconds(age);
    gps_age = element(record, "gps_age");
    gps_age_sec = ageInSeconds(gps_age);
}

namespace {

// Ages past this many seconds (about 11.6 days) count as never seen / no fix.
constexpr std::int64_t kRecentLimit = 1000000;

bool isRecent(std::int64_t seconds) {
    return seconds >= 0 && seconds <= kRecentLimit;
}

}  // namespace

void Device::readForList(const XMLRecord& record) {
    fillBaseFields(record);
    readAges(record);
    if (!isRecent(age_sec))
        lastSeen = platform::format("Never seen, \tid: %@", macAddress);
    else if (age_sec < 30)
        lastSeen = platform::format("Active, \tid: %@", macAddress);
    else if (age_sec <= 86400)
        lastSeen = platform::format("Seen %ld s, \tid: %@", age_sec, macAddress);
    else
        lastSeen = platform::format("Seen %d days ago, \tid: %@", age_sec / 86400, macAddress);
    lastFix = isRecent(gps_age_sec) ? platform::format("GPS Fix %d s", gps_age_sec)
                                    : std::string("No recent fix");
}

void Device::readForMap(const XMLRecord& record) {
    fillBaseFields(record);
    readAges(record);
    lastSeen =
        isRecent(age_sec) ? platform::format("Seen %ld s", age_sec) : std::string("Never seen");
    lastFix = isRecent(gps_age_sec) ? platform::format("GPS Fix %ld s", gps_age_sec)
                                    : std::string("No recent fix");
}

double Device::latitude() const {
    return latt ? service::doubleValue(*latt) : 0;
}

double Device::longitude() const {
    return longg ? service::doubleValue(*longg) : 0;
}

std::int64_t ageInSeconds(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return -1;
    return service::intValue(*text);
}
