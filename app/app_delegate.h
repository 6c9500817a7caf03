#pragma once
// The one process-wide object: it launches the app, keeps the settings record and the
// session values every screen reads, and answers the platform's application events.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/brand.h"
#include "platform/scope.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"

class ViewController;

class AppDelegate : public platform::ui::ApplicationDelegate {
  public:
    explicit AppDelegate(Brand brand);
    ~AppDelegate() override;

    // The application's delegate, while an application runs.
    static AppDelegate* shared();
    const Brand& brand() const { return brand_; }

    // Settings record (kept in the settings store; the password in the secure store).
    bool isAutoUpdate = false;
    bool isPushNotif = false;
    bool isAutoLogin = false;
    bool isAlertsFirstUpdate = false;
    std::optional<std::string> loggedUserName;
    std::optional<std::string> loggedPassword;
    std::optional<std::string> BBBK;
    bool autoLogin = false;

    // Session values, for the life of the process.
    std::string dToken;
    bool pullforRefresh = false;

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

    // The completion call for background transfers: stored, then taken once.
    void setBackgroundSessionCompletionHandler(std::function<void()> handler);
    std::function<void()> takeBackgroundSessionCompletionHandler();

    platform::ui::Window* window() const override { return window_.get(); }
    platform::ui::NavigationController* iDNavCntrlr() const { return iDNavCntrlr_.get(); }
    ViewController* viewController() const { return viewController_.get(); }

    bool applicationDidFinishLaunchingWithOptions(
        const platform::ui::LaunchOptions& options) override;
    std::optional<int> applicationSupportedInterfaceOrientationsForWindow(
        platform::ui::Window& window) override;
    void applicationHandleEventsForBackgroundURLSession(const std::string& identifier,
                                                        std::function<void()> completion) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        const std::string& errorDescription) override;
    void applicationDidReceiveRemoteNotification(const platform::PushValue& userInfo) override;
    // The "Push Notifications" switch: off, a payload shows nothing (the token is still kept).
    bool applicationShowsRemoteNotifications() const override { return isPushNotif; }

  private:
    // Goes on with the launch once its wait is over and the settings are loaded.
    void finishLaunchingWhenReady();
    void finishLaunching();
    void registerForPushNotifications();

    Brand brand_;
    std::unique_ptr<platform::ui::Window> window_;
    std::shared_ptr<platform::ui::NavigationController> iDNavCntrlr_;
    std::shared_ptr<ViewController> viewController_;
    std::mutex completionMutex_;
    std::function<void()> backgroundSessionCompletionHandler_;
    platform::Scope scope_;
    bool launchWaitOver_ = false;
    bool settingsLoaded_ = false;
    // Gone with the delegate: a secure store's answer still on its way then finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
