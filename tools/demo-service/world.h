#pragma once
// The service's state: accounts with their devices, alerts and recorded clips, changing
// with time. Thread-safe: every call takes one lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/demo-service/account_store.h"
#include "tools/demo-service/clip.h"
#include "tools/demo-service/device_state.h"
#include "tools/demo-service/faults.h"
#include "tools/demo-service/seed.h"

namespace demo {

// Seconds since the epoch.
using Clock = std::function<double()>;

struct AlertRecord {
    const AlertType* type = nullptr;
    const DeviceSeed* device = nullptr;
    std::string level;
    double at = 0;  // seconds since the epoch
    std::optional<LatLng> where;
};

enum class ManualVideo { Accepted, Pending, NoDevice };

struct WorldTiming {
    double momentDelay = 5;      // from a manual video request to its clips
    double alertInterval = 240;  // between new alerts of an account with a reporting unit
};

struct WorldHooks {
    // Makes the file of a clip, before the clip is listed.
    std::function<void(const Clip&)> placeClip;
    // Tells an account's push tokens about a new alert.
    std::function<void(const std::set<std::string>& tokens, const std::string& message)> notify;
};

// Where the location-wild fault puts the reporting units: a longitude no map has.
constexpr double kWildLongitude = 377487179.785749;

class World {
  public:
    // Places the files of the seed's clips; throws std::runtime_error when the accounts
    // file cannot be read. With Fault::LocationWild every position of a reporting unit
    // (its devices' records and its alerts) has the longitude kWildLongitude.
    World(Seed seed, std::filesystem::path accountsFile, Clock clock, WorldTiming timing,
          WorldHooks hooks, Fault fault = Fault::None);

    // The account's name when `user` (its name or e-mail, any letter case) and `password`
    // match one.
    std::optional<std::string> signIn(const std::string& user, const std::string& password);
    // "" when the account was created, else why it was not.
    std::string createAccount(const Registration& form);
    // Push tokens seen in the account's requests receive its new alerts.
    void rememberToken(const std::string& account, const std::string& token);

    std::vector<DeviceState> devices(const std::string& account);
    std::vector<AlertRecord> alerts(const std::string& account);  // newest first
    std::vector<Clip> videos(const std::string& account);         // newest first
    ManualVideo requestManualVideo(const std::string& account);
    void removeAllVideos(const std::string& account);

    // Brings in what has fallen due: requested moments and new alerts, each alert with a
    // moment of its unit. Every other call does this first too.
    void settle();
    double now() const { return clock_(); }

  private:
    struct Account {
        std::string name, email;
        PasswordHash password;
        std::vector<DeviceSeed> devices;
        std::vector<AlertRecord> alerts;  // oldest first
        std::vector<Clip> clips;
        std::set<std::string> tokens;
        std::optional<double> momentDue;
        double nextAlertAt = 0;
        std::size_t alertsMade = 0;
    };

    Account* find(const std::string& user);
    Account& get(const std::string& account);
    void settleLocked(double now);
    void makeAlerts(Account& account, double now);
    // One clip of each camera of `device`, a second apart from `at` on.
    void recordMoment(Account& account, const DeviceSeed& device, double at);
    const DeviceSeed* recordingDevice(const Account& account) const;

    mutable std::mutex mutex_;
    Seed seed_;
    std::filesystem::path accountsFile_;
    Clock clock_;
    WorldTiming timing_;
    WorldHooks hooks_;
    bool wildLocations_;
    double started_;
    std::map<std::string, Account> accounts_;
    std::vector<StoredAccount> created_;
};

}  // namespace demo
