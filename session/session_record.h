#pragma once
// What every screen reads of the running app: the brand it was built as, the stored
// settings record and the session values. The application's delegate owns the one record;
// the screens reach it through current().

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "service/endpoints.h"
#include "session/brand.h"

class SessionRecord {
  public:
    explicit SessionRecord(Brand brand);
    ~SessionRecord();
    SessionRecord(const SessionRecord&) = delete;
    SessionRecord& operator=(const SessionRecord&) = delete;

    // The record of the running application, while one runs.
    static SessionRecord* current();
    const Brand& brand() const { return brand_; }

    // Settings record (kept in the settings store; the password in the secure store).
    bool isAutoUpdate = false;
    bool isPushNotif = false;
    bool isAutoLogin = false;
    bool isAlertsFirstUpdate = false;
    // Live pictures go to their panes as they come, instead of at the next display pass.
    bool isSmoothLiveView = false;
    std::optional<std::string> loggedUserName;
    std::optional<std::string> loggedPassword;
    std::optional<std::string> BBBK;
    bool autoLogin = false;

    // Session values, for the life of the process.
    std::string dToken;
    bool pullforRefresh = false;
    // The clip-list answer last kept as a list buffer, and whose it was: in memory too, so it
    // is at hand when the file could not be written.
    std::string clipListUserName;
    std::shared_ptr<const std::string> clipListText;
    // The units' titles by serial, as device and alert answers gave them, for texts that
    // only know a serial (a clip's URL).
    std::map<std::string, std::string> deviceTitles;

    // Remembers `title` for `serial`; either absent or empty changes nothing.
    void rememberDeviceTitle(const std::optional<std::string>& serial,
                             const std::optional<std::string>& title) {
        if (serial && !serial->empty() && title && !title->empty())
            deviceTitles[*serial] = *title;
    }

    // Reads the settings record into the properties: the settings store's values at once,
    // the password when the secure store answers, which may take long (a keychain behind its
    // unlock prompt); `done` runs then, on the main thread. The launch waits for it.
    void loadSettings(std::function<void()> done = {});
    void saveSettings();
    void setBBBKID(const std::string& serialNumber);
    std::string getDefautDeviceID() const;
    bool isInternetAvailable() const;

    // The signed-in user's name, password and push token, as requests carry them.
    service::Credentials credentials() const;

  private:
    Brand brand_;
    // Gone with the record: a secure store's answer still on its way then finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
