#pragma once
// Reachability snapshot, device information and the documents directory.

#include <filesystem>
#include <string>

namespace platform {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

class Reachability {
  public:
    virtual ~Reachability() = default;
    // The internet in general, not a particular host; a snapshot, nobody listens for changes.
    virtual NetworkStatus currentReachabilityStatus() const = 0;
};

enum class UserInterfaceIdiom { Phone, Pad };

struct DeviceInfo {
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::Phone;
    std::string systemVersion = "8.0";
    // Stable per installation: upper-case hexadecimal, 8-4-4-4-12.
    std::string identifierForVendor;
    double screenWidth = 320;
    double screenHeight = 568;
    // Pixels per point on the screen the app shows on.
    double screenScale = 1;
};

class SettingsStore;

// Reads this installation's identifier from `store`, making and saving one the first time.
std::string installationIdentifier(SettingsStore& store);

// A phone's (320x568) or a tablet's (768x1024) information, with this installation's
// identifier from `store`.
DeviceInfo makeDeviceInfo(bool tablet, SettingsStore& store);

}  // namespace platform
