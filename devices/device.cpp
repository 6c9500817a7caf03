#include "devices/device.h"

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
