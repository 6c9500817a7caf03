/*
 * Holds the session's settings and login data, loading them from the settings store and the secure
 * store and writing them back. The most recently constructed record is reachable through current()
 * until it is destroyed. loadSettings fills the plain settings at once, but the password only
 * later, in the secure store's callback, which then runs done. saveSettings writes every value in
 * one pass and flushes the store.
 */
#include "session/session_record.h"

#include <utility>

#include "platform/environment.h"
#include "service/answer_text.h"
#include "service/messages.h"

namespace {

constexpr const char* kIsAutoUpdate = "isAutoUpdate";
constexpr const char* kIsPushNotif = "isPushNotif";
constexpr const char* kIsAutoLogin = "isAutoLogin";
constexpr const char* kIsAlertsFirstUpdate = "isAlertsFirstUpdate";
constexpr const char* kIsSmoothLiveView = "isSmoothLiveView";
constexpr const char* kLoggedUserName = "loggedUserName";
constexpr const char* kLoggedPassword = "loggedPassword";
constexpr const char* kBBBK = "BBBK";
constexpr const char* kAutoLogin = "autoLogin";

SessionRecord* currentRecord = nullptr;

void writeText(platform::SettingsStore& store, const char* key,
               const std::optional<std::string>& value) {
    if (value) {
        store.setString(key, *value);
    } else {
        store.removeObject(key);
    }
}

}  // namespace

SessionRecord::SessionRecord(Brand brand) : brand_(std::move(brand)) {
    // The newest record replaces any earlier one as current.
    currentRecord = this;
}

SessionRecord::~SessionRecord() {
    // Cleared only while still current, so destroying an older record leaves the newer one in
    // place.
    if (currentRecord == this)
        currentRecord = nullptr;
}

SessionRecord* SessionRecord::current() {
    return currentRecord;
}

void SessionRecord::loadSettings(std::function<void()> done) {
    auto& store = *platform::env().settings;
    isAutoUpdate = isPushNotif = isAlertsFirstUpdate = isAutoLogin = false;
    isAutoUpdate = store.boolForKey(kIsAutoUpdate);
    isPushNotif = store.boolForKey(kIsPushNotif);
    isAutoLogin = store.boolForKey(kIsAutoLogin);
    isAlertsFirstUpdate = store.boolForKey(kIsAlertsFirstUpdate);
    isSmoothLiveView = store.boolForKey(kIsSmoothLiveView);
    loggedUserName = store.stringForKey(kLoggedUserName);
    BBBK = store.stringForKey(kBBBK);
    autoLogin = store.boolForKey(kAutoLogin);
    // Never waited for here: the main thread goes on (the launch picture stays drawn and
    // answers) until the answer comes.
    platform::env().secureStore->readAsync(
        kLoggedPassword, [this, alive = std::weak_ptr<bool>(alive_),
                          done = std::move(done)](std::optional<std::string> password) {
            // The weak pointer expires once alive_ is gone, so a read that answers after the
            // record is destroyed touches nothing.
            if (alive.expired())
                return;
            // Only here is the password set, so credentials() called before this runs uses
            // whatever loggedPassword held before.
            loggedPassword = std::move(password);
            if (done)
                done();
        });
}

void SessionRecord::saveSettings() {
    auto& store = *platform::env().settings;
    store.setBool(kAutoLogin, autoLogin);
    store.setBool(kIsAutoUpdate, isAutoUpdate);
    store.setBool(kIsPushNotif, isPushNotif);
    store.setBool(kIsAutoLogin, isAutoLogin);
    store.setBool(kIsAlertsFirstUpdate, isAlertsFirstUpdate);
    store.setBool(kIsSmoothLiveView, isSmoothLiveView);
    // An absent value removes its key instead of writing one.
    writeText(store, kLoggedUserName, loggedUserName);
    auto& secure = *platform::env().secureStore;
    // The password goes only to the secure store, never to the plain settings store.
    if (loggedPassword) {
        secure.write(kLoggedPassword, *loggedPassword);
    } else {
        secure.remove(kLoggedPassword);
    }
    writeText(store, kBBBK, BBBK);
    // Flushed once, after every key is written.
    store.synchronize();
}

void SessionRecord::setBBBKID(const std::string& serialNumber) {
    BBBK = serialNumber;
    // Saving here writes every setting, not only BBBK.
    saveSettings();
}

std::string SessionRecord::getDefautDeviceID() const {
    // No serial, or one under six characters as characterCount counts them, gives "N/A": "12345"
    // does, "123456" is returned as is.
    if (!BBBK || service::characterCount(*BBBK) < 6)
        return "N/A";
    return *BBBK;
}

bool SessionRecord::isInternetAvailable() const {
    return service::isInternetAvailable();
}

service::Credentials SessionRecord::credentials() const {
    // A missing name or password becomes an empty string; dToken is passed as is.
    return {loggedUserName.value_or(""), loggedPassword.value_or(""), dToken};
}
