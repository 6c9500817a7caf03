#pragma once
// One tracking unit of the signed-in account, as the service's `device` records tell it.
// Shared by reference: the device list and the map of one device hold the same record,
// and the map's updates show in the list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/map_view.h"
#include "service/xml_parser.h"
#include "service/xml_record.h"

class Device {
  public:
    // Absent elements leave a field empty (none).
    std::optional<std::string> age;
    std::optional<std::string> deviceId;
    std::optional<std::string> latt;
    std::optional<std::string> longg;
    std::optional<std::string> macAddress;
    std::optional<std::string> serialNo;
    std::optional<std::string> title;
    std::optional<std::string> updateDate;

    // Worked out by the screens that show them.
    std::int64_t age_sec = -1;
    std::optional<std::string> gps_age;
    std::int64_t gps_age_sec = -1;
    std::string lastSeen;
    std::string lastFix;

    // The base fields from one `device` record: age, id, lat, lng, mac, serial, title and
    // update_timestamp. Every reader of device records starts here.
    void fillBaseFields(const XMLRecord& record);

    // A `device` record of the device list: the base fields, the two ages, and the status
    // texts of a list row ("Seen 40 s, \tid: <mac>").
    void readForList(const XMLRecord& record);
    // A `device` record of a location answer: the same fields, with the map's shorter texts.
    void readForMap(const XMLRecord& record);

    // The record's position (see answerPosition: no position reads as 0, 0).
    platform::ui::Coordinate2D position() const;

  private:
    void readAges(const XMLRecord& record);
};

// A status age from its text: -1 when absent or empty, else the integer reading.
std::int64_t ageInSeconds(const std::optional<std::string>& text);

// One device per record, in order, base fields only: the device choice's list.
std::vector<std::shared_ptr<Device>> devicesWithBaseFields(const XMLResult& result);
