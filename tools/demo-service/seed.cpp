/*
 * Reads the seed JSON into a Seed and refuses data the service cannot use. loadSeed parses the
 * file, then reads alert types, levels and each account. readAccount reads an account's devices
 * first, so that its alerts and moments can be checked against them. Alert types are checked only
 * after every account is read. Any exception raised while reading, whether from nlohmann::json for
 * a missing key or wrong type or from the checks here, is thrown again with the file name in
 * front.
 */
#include "tools/demo-service/seed.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace demo {
namespace {

using nlohmann::json;

// A key that is present but holds the wrong type throws from get rather than giving nothing.
template <typename T>
std::optional<T> optionalValue(const json& object, const char* key) {
    if (!object.contains(key))
        return std::nullopt;
    return object.at(key).get<T>();
}

// Serials name clip files and sit between "_" in clip URLs: letters, digits and "-" only.
bool goodSerial(const std::string& serial) {
    // isalnum gets each char as unsigned char, as the C library requires for bytes above 127.
    return !serial.empty() && std::all_of(serial.begin(), serial.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

DeviceSeed readDevice(const json& item) {
    DeviceSeed device;
    device.id = item.at("id").get<std::string>();
    device.serial = item.at("serial").get<std::string>();
    if (!goodSerial(device.serial))
        throw std::runtime_error("device " + device.id + ": serial " + device.serial +
                                 " may hold letters, digits and \"-\" only");
    device.title = item.at("title").get<std::string>();
    device.mac = item.at("mac").get<std::string>();
    device.type = item.at("type").get<std::string>();
    // The position must be a two-element array, [lat, lng]; any other length is refused.
    if (item.contains("position")) {
        auto position = item.at("position").get<std::vector<double>>();
        if (position.size() != 2)
            throw std::runtime_error("device " + device.id + ": position must be [lat, lng]");
        device.position = LatLng{position[0], position[1]};
    }
    device.lastSeen = optionalValue<double>(item, "lastSeen");
    device.reportEvery = item.value("reportEvery", 0.0);
    device.fixBeforeSeen = optionalValue<double>(item, "fixBeforeSeen");
    // A roam object must carry both radius and period, because at throws when either is missing.
    if (item.contains("roam")) {
        device.roamRadius = item.at("roam").at("radius").get<double>();
        device.roamPeriod = item.at("roam").at("period").get<double>();
    }
    // Kept in a set, so repeated camera numbers collapse into one.
    for (int camera : item.value("silentCameras", std::vector<int>{}))
        device.silentCameras.insert(camera);
    return device;
}

void requireDevice(const AccountSeed& account, const std::string& deviceId) {
    bool known = std::any_of(account.devices.begin(), account.devices.end(),
                             [&](const DeviceSeed& device) { return device.id == deviceId; });
    if (!known)
        throw std::runtime_error("account " + account.name + ": no device " + deviceId);
}

// A moment: minutes before the start, with an offset in whole seconds per camera.
void readMoment(const json& item, AccountSeed& account) {
    std::string deviceId = item.at("device").get<std::string>();
    requireDevice(account, deviceId);
    // Minutes become seconds, and then each camera's offset is subtracted. For example, minutesAgo
    // 5 with cams {"2": 10} gives a clip for camera 2 at 300 - 10 = 290 seconds before the start.
    double secondsAgo = item.at("minutesAgo").get<double>() * 60;
    if (secondsAgo < 0)
        throw std::runtime_error("account " + account.name + ": a moment after the start");
    for (const auto& [camera, offset] : item.at("cams").items()) {
        // Camera keys are JSON object keys and so are strings. stoi throws on a key with no
        // leading number, and the range check keeps only cameras 1 to 4.
        int cam = std::stoi(camera);
        if (cam < 1 || cam > 4)
            throw std::runtime_error("account " + account.name + ": camera " + camera);
        account.clips.push_back(
            {deviceId, cam, secondsAgo - static_cast<double>(offset.get<std::int64_t>())});
    }
}

AccountSeed readAccount(const json& item) {
    AccountSeed account;
    account.name = item.at("name").get<std::string>();
    account.email = item.at("email").get<std::string>();
    account.password = item.at("password").get<std::string>();
    // Devices are read before alerts and moments, which requireDevice checks against this
    // account's devices only.
    for (const auto& device : item.value("devices", json::array()))
        account.devices.push_back(readDevice(device));
    for (const auto& alert : item.value("alerts", json::array())) {
        AlertSeed seed{alert.at("type").get<std::string>(), alert.at("device").get<std::string>(),
                       alert.at("level").get<std::string>(),
                       alert.at("minutesAgo").get<double>() * 60};
        requireDevice(account, seed.deviceId);
        account.alerts.push_back(seed);
    }
    for (const auto& moment : item.value("moments", json::array()))
        readMoment(moment, account);
    return account;
}

}  // namespace

Seed loadSeed(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read the data file " + file.string());
    try {
        json root = json::parse(in);
        Seed seed;
        for (const auto& type : root.at("alertTypes"))
            seed.alertTypes.push_back(
                {type.at("id").get<std::string>(), type.at("title").get<std::string>()});
        seed.levels = root.at("levels").get<std::vector<std::string>>();
        for (const auto& account : root.at("accounts"))
            seed.accounts.push_back(readAccount(account));
        if (seed.alertTypes.empty() || seed.levels.empty())
            throw std::runtime_error("needs alert types and levels");
        // Each alert's typeId must equal the id of one of the alert types read above.
        for (const auto& account : seed.accounts)
            for (const auto& alert : account.alerts)
                if (std::none_of(seed.alertTypes.begin(), seed.alertTypes.end(),
                                 [&](const AlertType& type) { return type.id == alert.typeId; }))
                    throw std::runtime_error("account " + account.name + ": alert type " +
                                             alert.typeId);
        return seed;
    } catch (const std::exception& error) {
        // The message keeps what was wrong, after the file path.
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

}  // namespace demo
