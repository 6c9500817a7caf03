/*
 * Keeps all accounts in one map keyed by lower-cased name. The map is filled from the seed and
 * then from the accounts file; created accounts are also kept in created_, so only they are saved.
 * The data calls lock mutex_ and first run settleLocked, which turns due manual requests and
 * passed alert intervals into alerts and clips, timed by the injected clock. Clip files go through
 * hooks_.placeClip before a clip is stored, and each new alert goes to hooks_.notify with the
 * account's tokens.
 */
#include "tools/demo-service/world.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace demo {
namespace {

// Once an account holds more alerts than this, the oldest is dropped as each new one is added.
constexpr std::size_t kAlertsKept = 100;
// After a long pause (a suspended machine) no flood of catch-up alerts.
constexpr int kAlertsCaughtUp = 5;

// Only units with a positive reportEvery and a known position are moved. The latitude is kept.
void makeWildIfReporting(const DeviceSeed& device, std::optional<LatLng>& position) {
    if (device.reportEvery > 0 && position)
        position->lng = kWildLongitude;
}

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// started_ is read once. Seeded alert and clip times are set relative to it, and the first new
// alert falls one alertInterval later.
World::World(Seed seed, std::filesystem::path accountsFile, Clock clock, WorldTiming timing,
             WorldHooks hooks, Fault fault)
    : seed_(std::move(seed)),
      accountsFile_(std::move(accountsFile)),
      clock_(std::move(clock)),
      timing_(timing),
      hooks_(std::move(hooks)),
      wildLocations_(fault == Fault::LocationWild),
      started_(clock_()) {
    for (auto& seedAccount : seed_.accounts) {
        Account& account = accounts_[lowerCase(seedAccount.name)];
        account.name = seedAccount.name;
        account.email = seedAccount.email;
        account.password = hashPassword(seedAccount.password);
        account.devices = std::move(seedAccount.devices);
        account.nextAlertAt = started_ + timing_.alertInterval;
        // Finds a unit by id among this account's devices, so the seed's alerts and clips must
        // name only ids the account has.
        auto device = [&](const std::string& id) {
            return &*std::find_if(account.devices.begin(), account.devices.end(),
                                  [&](const DeviceSeed& d) { return d.id == id; });
        };
        for (const auto& alert : seedAccount.alerts) {
            const DeviceSeed* unit = device(alert.deviceId);
            double at = started_ - alert.secondsAgo;
            auto type = std::find_if(seed_.alertTypes.begin(), seed_.alertTypes.end(),
                                     [&](const AlertType& t) { return t.id == alert.typeId; });
            account.alerts.push_back({&*type, unit, alert.level, at, positionAt(*unit, at)});
        }
        // Seeds may list alerts in any order. Sorting sets up the oldest-first order that alerts()
        // reverses and makeAlerts appends to.
        std::sort(account.alerts.begin(), account.alerts.end(),
                  [](const AlertRecord& a, const AlertRecord& b) { return a.at < b.at; });
        for (const auto& clip : seedAccount.clips) {
            const DeviceSeed* unit = device(clip.deviceId);
            // Floored as the alert times' texts are, so a moment seeded with an alert's
            // minutes has its second.
            auto timestamp = static_cast<std::int64_t>(std::floor(started_ - clip.secondsAgo));
            account.clips.push_back({unit->serial, clip.cam, timestamp, unit->title});
            hooks_.placeClip(account.clips.back());
        }
    }
    // Stored accounts are loaded after the seed, so a seed account wins any name or e-mail clash.
    // The clashing stored one is left out of both accounts_ and created_, and so out of later
    // saves.
    for (auto& stored : loadAccounts(accountsFile_)) {
        if (find(stored.name) || find(stored.email))
            continue;  // the data file took the name since
        Account& account = accounts_[lowerCase(stored.name)];
        account.name = stored.name;
        account.email = stored.email;
        account.password = stored.password;
        created_.push_back(std::move(stored));
    }
}

// Looks up the name key first, then scans the e-mails linearly, both ignoring case. If one
// account's name equals another's e-mail, the name wins.
World::Account* World::find(const std::string& user) {
    std::string key = lowerCase(user);
    if (auto named = accounts_.find(key); named != accounts_.end())
        return &named->second;
    for (auto& [name, account] : accounts_)
        if (lowerCase(account.email) == key)
            return &account;
    return nullptr;
}

World::Account& World::get(const std::string& account) {
    Account* found = find(account);
    if (!found)
        throw std::logic_error("no account " + account);
    return *found;
}

std::optional<std::string> World::signIn(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    Account* account = find(user);
    // An empty user is refused outright, whatever find returned for it.
    if (!account || user.empty() || !matches(account->password, password))
        return std::nullopt;
    return account->name;
}

std::string World::createAccount(const Registration& form) {
    std::lock_guard lock(mutex_);
    if (form.name.empty() || form.email.empty() || form.password.empty())
        return "A name, an e-mail address and a password are needed";
    if (find(form.name))
        return "An account with this name exists";
    if (find(form.email))
        return "An account with this e-mail address exists";
    // The record goes into created_ first so the whole list can be saved. If saving fails, it is
    // popped again, leaving memory matching the file and no account added.
    created_.push_back(storedAccount(form));
    try {
        saveAccounts(accountsFile_, created_);
    } catch (const std::runtime_error&) {
        created_.pop_back();
        return "The account could not be stored";
    }
    // An account made here has no devices, so makeAlerts skips it and requestManualVideo answers
    // NoDevice.
    Account& account = accounts_[lowerCase(form.name)];
    account.name = form.name;
    account.email = form.email;
    account.password = created_.back().password;
    return "";
}

void World::rememberToken(const std::string& account, const std::string& token) {
    std::lock_guard lock(mutex_);
    if (!token.empty())
        get(account).tokens.insert(token);
}

std::vector<DeviceState> World::devices(const std::string& account) {
    std::lock_guard lock(mutex_);
    double now = clock_();
    settleLocked(now);
    std::vector<DeviceState> states;
    for (const auto& device : get(account).devices) {
        states.push_back(deviceStateAt(device, started_, now));
        // The wild longitude changes only the returned copies; stored positions stay as they are.
        if (wildLocations_)
            makeWildIfReporting(device, states.back().position);
    }
    return states;
}

std::vector<AlertRecord> World::alerts(const std::string& account) {
    std::lock_guard lock(mutex_);
    settleLocked(clock_());
    const auto& alerts = get(account).alerts;
    // Reverse-copying the oldest-first list gives newest first, and the wild fault again touches
    // only the copy.
    std::vector<AlertRecord> newestFirst(alerts.rbegin(), alerts.rend());
    if (wildLocations_)
        for (auto& alert : newestFirst)
            makeWildIfReporting(*alert.device, alert.where);
    return newestFirst;
}

std::vector<Clip> World::videos(const std::string& account) {
    std::lock_guard lock(mutex_);
    settleLocked(clock_());
    auto clips = get(account).clips;
    // Newest timestamp first; clips of the same second come in camera order, lowest first.
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) {
        return a.timestamp != b.timestamp ? a.timestamp > b.timestamp : a.cam < b.cam;
    });
    return clips;
}

ManualVideo World::requestManualVideo(const std::string& account) {
    std::lock_guard lock(mutex_);
    double now = clock_();
    settleLocked(now);
    Account& owner = get(account);
    if (!recordingDevice(owner))
        return ManualVideo::NoDevice;
    // An account has at most one manual moment outstanding; asking again before it is recorded
    // gets Pending.
    if (owner.momentDue)
        return ManualVideo::Pending;
    // settleLocked records the moment once this time has passed, and stamps it with this due time,
    // not the time of settling.
    owner.momentDue = now + timing_.momentDelay;
    return ManualVideo::Accepted;
}

void World::removeAllVideos(const std::string& account) {
    std::lock_guard lock(mutex_);
    settleLocked(clock_());
    get(account).clips.clear();
}

void World::settle() {
    std::lock_guard lock(mutex_);
    settleLocked(clock_());
}

void World::settleLocked(double now) {
    for (auto& [name, account] : accounts_) {
        if (account.momentDue && *account.momentDue <= now) {
            // recordingDevice cannot return nullptr here: the request was accepted only when it
            // found a unit, and this code never changes an account's devices.
            recordMoment(account, *recordingDevice(account), *account.momentDue);
            account.momentDue.reset();
        }
        makeAlerts(account, now);
    }
}

const DeviceSeed* World::recordingDevice(const Account& account) const {
    // The unit that is reporting now records; else the one heard from most lately.
    const DeviceSeed* best = nullptr;
    for (const auto& device : account.devices) {
        // The first unit with a positive reportEvery wins at once, even over a best found earlier.
        if (device.reportEvery > 0)
            return &device;
        // Otherwise, the unit whose lastSeen compares smallest wins, the earlier one on ties.
        // Units without lastSeen are passed over, and the result is nullptr when none has one.
        if (device.lastSeen && (!best || *device.lastSeen < *best->lastSeen))
            best = &device;
    }
    return best;
}

void World::recordMoment(Account& account, const DeviceSeed& device, double at) {
    // For example, at 1000.7 the clips of cameras 1 to 4 get 1000, 1001, 1002 and 1003.
    auto timestamp = static_cast<std::int64_t>(std::floor(at));
    // The cameras start a second apart, as a unit's recorders do.
    for (int cam = 1; cam <= 4; ++cam) {
        Clip clip{device.serial, cam, timestamp + cam - 1, device.title};
        hooks_.placeClip(clip);
        account.clips.push_back(clip);
    }
}

void World::makeAlerts(Account& account, double now) {
    std::vector<const DeviceSeed*> reporting;
    for (const auto& device : account.devices)
        if (device.reportEvery > 0)
            reporting.push_back(&device);
    if (reporting.empty())
        return;
    double interval = timing_.alertInterval;
    // For example, with interval 240, now 10000 and nextAlertAt 0, the gap exceeds 1200.
    // nextAlertAt becomes 8800, and the loop makes six alerts, 8800 to 10000, instead of 42.
    if (now - account.nextAlertAt > kAlertsCaughtUp * interval)
        account.nextAlertAt = now - kAlertsCaughtUp * interval;
    for (; account.nextAlertAt <= now; account.nextAlertAt += interval) {
        // alertsMade never resets, so units, types and levels rotate across calls. With two units,
        // five types and three levels: k=0 gives unit 0, type 0, level 1; k=1 gives unit 1, type
        // 3, level 2; k=2 gives unit 0, type 1, level 0. The seed's alertTypes and levels must not
        // be empty.
        std::size_t k = account.alertsMade++;
        const DeviceSeed* device = reporting[k % reporting.size()];
        const AlertType& type = seed_.alertTypes[(k * 3) % seed_.alertTypes.size()];
        const std::string& level = seed_.levels[(k + 1) % seed_.levels.size()];
        double at = account.nextAlertAt;
        account.alerts.push_back({&type, device, level, at, positionAt(*device, at)});
        // The list is oldest first, so erasing the front drops the oldest alert.
        if (account.alerts.size() > kAlertsKept)
            account.alerts.erase(account.alerts.begin());
        // The unit's cameras record what set the alert off, from the alert's second on.
        recordMoment(account, *device, at);
        hooks_.notify(account.tokens, type.title + " (" + level + "): " + device->title);
    }
}

}  // namespace demo
