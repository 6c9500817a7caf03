#pragma once
// What the service starts with: accounts, their devices, alerts and recorded clips, read
// from a JSON data file.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/demo-service/directions.h"

namespace demo {

struct DeviceSeed {
    std::string id;
    std::string serial;  // also the unit name in clip file names
    std::string title;
    std::string mac;
    std::string type;
    // Where the unit last reported from; none when it never sent a position.
    std::optional<LatLng> position;
    // Seconds before the service started that the unit was last heard from; none: never.
    std::optional<double> lastSeen;
    // When positive, the unit is reporting now, every this many seconds.
    double reportEvery = 0;
    // Seconds between the unit's last GPS fix and its last report; none: no fix.
    std::optional<double> fixBeforeSeen;
    // A reporting unit drives round a circuit of streets reaching about this many degrees of
    // latitude from its position each way, once every `roamPeriod` seconds.
    double roamRadius = 0;
    double roamPeriod = 900;
    // Cameras (1..4) that send no live picture.
    std::set<int> silentCameras;
};

struct AlertSeed {
    std::string typeId;
    std::string deviceId;
    std::string level;
    double secondsAgo = 0;  // before the service started
};

struct ClipSeed {
    std::string deviceId;
    int cam = 1;
    double secondsAgo = 0;  // before the service started
};

struct AccountSeed {
    std::string name;
    std::string email;
    std::string password;
    std::vector<DeviceSeed> devices;
    std::vector<AlertSeed> alerts;
    std::vector<ClipSeed> clips;
};

struct AlertType {
    std::string id;
    std::string title;
};

struct Seed {
    std::vector<AlertType> alertTypes;
    std::vector<std::string> levels;
    std::vector<AccountSeed> accounts;
};

// Throws std::runtime_error saying what is wrong with the file.
Seed loadSeed(const std::filesystem::path& file);

}  // namespace demo
