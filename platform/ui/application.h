#pragma once
// The application object and its delegate.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/push_payload.h"
#include "platform/ui/window.h"

namespace platform::ui {

using LaunchOptions = std::map<std::string, std::string>;

// Orientation masks.
constexpr int kOrientationMaskPortrait = 2;
constexpr int kOrientationMaskPortraitUpsideDown = 4;
constexpr int kOrientationMaskLandscapeLeft = 16;
constexpr int kOrientationMaskLandscapeRight = 8;
constexpr int kOrientationMaskAllButUpsideDown = 26;

// The mask bit that allows `orientation`.
int orientationMask(InterfaceOrientation orientation);

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options) = 0;
    // Answers the orientation query; nullopt when the delegate does not answer it.
    virtual std::optional<int> applicationSupportedInterfaceOrientationsForWindow(Window&) {
        return std::nullopt;
    }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    virtual void applicationHandleEventsForBackgroundURLSession(const std::string& identifier,
                                                                std::function<void()> completion) {
        (void)identifier;
        (void)completion;
    }
    // The push service's answers to the registration, and payloads that arrive while the
    // application runs; on the main thread. `deviceToken` is the platform's text form.
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        const std::string& deviceToken) {
        (void)deviceToken;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(
        const std::string& errorDescription) {
        (void)errorDescription;
    }
    virtual void applicationDidReceiveRemoteNotification(const PushValue& userInfo) {
        (void)userInfo;
    }
    // Whether arriving notifications are shown now: the user may have switched them off.
    // The desktop's notification follows the same choice.
    virtual bool applicationShowsRemoteNotifications() const { return true; }
    // The window the application shows; the delegate creates and owns it.
    virtual Window* window() const = 0;
};

class Application {
  public:
    explicit Application(std::unique_ptr<ApplicationDelegate> delegate);
    ~Application();

    // UIApplicationMain's start: hands the launch to the delegate.
    bool launch(const LaunchOptions& options = {});

    static Application* shared();
    ApplicationDelegate& delegate() const { return *delegate_; }
    Window* window() const { return delegate_->window(); }

    // The allowed orientations: the delegate's answer, else the application's default (all
    // but upside down, as a phone app declares).
    int supportedInterfaceOrientations();

  private:
    std::unique_ptr<ApplicationDelegate> delegate_;
};

}  // namespace platform::ui
