#pragma once
// The one process-wide object: it launches the app, owns the window, the navigation stack
// and the session record every screen reads, and answers the platform's application events.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scope.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_record.h"

class ViewController;

class AppDelegate : public platform::ui::ApplicationDelegate {
  public:
    explicit AppDelegate(Brand brand);
    ~AppDelegate() override;

    // The application's delegate, while an application runs.
    static AppDelegate* shared();
    const Brand& brand() const { return session_.brand(); }
    SessionRecord& session() { return session_; }
    const SessionRecord& session() const { return session_; }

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
    bool applicationShowsRemoteNotifications() const override { return session_.isPushNotif; }

  private:
    // Goes on with the launch once its wait is over and the settings are loaded.
    void finishLaunchingWhenReady();
    void finishLaunching();
    void registerForPushNotifications();

    SessionRecord session_;
    std::unique_ptr<platform::ui::Window> window_;
    std::shared_ptr<platform::ui::NavigationController> iDNavCntrlr_;
    std::shared_ptr<ViewController> viewController_;
    platform::Scope scope_;
    bool launchWaitOver_ = false;
    bool settingsLoaded_ = false;
};
