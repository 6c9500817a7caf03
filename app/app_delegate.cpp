#include "app/app_delegate.h"

#include <cstdlib>
#include <utility>

#include "app/view_controller.h"
#include "platform/download_session.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "service/messages.h"
#include "video/clip_storage.h"

namespace {

constexpr int kAlertBadgeSound = platform::kNotificationTypeAlert |
                                 platform::kNotificationTypeBadge |
                                 platform::kNotificationTypeSound;

AppDelegate* sharedDelegate = nullptr;

// The token as an unbroken run of hexadecimal digits: the brackets trimmed from both ends,
// every space removed.
std::string pushTokenDigits(const std::string& tokenText) {
    const auto first = tokenText.find_first_not_of("<>");
    if (first == std::string::npos)
        return "";
    const auto last = tokenText.find_last_not_of("<>");
    std::string digits;
    for (char c : tokenText.substr(first, last - first + 1))
        if (c != ' ')
            digits += c;
    return digits;
}

}  // namespace

AppDelegate::AppDelegate(Brand brand) : session_(std::move(brand)) {
    sharedDelegate = this;
}

AppDelegate::~AppDelegate() {
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return sharedDelegate;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const platform::ui::LaunchOptions&) {
    // The launch picture stays up for 2 seconds, and for as long as the secure store takes
    // to give the password, which it reads meanwhile; the event loop keeps running, and
    // nothing else happens before both are over. A push payload in the options is not shown.
    video::removeIncomingLeftovers(platform::env().documentsDirectory);
    session_.loadSettings([this] {
        settingsLoaded_ = true;
        finishLaunchingWhenReady();
    });
    scope_.performAfter(2.0, [this] {
        launchWaitOver_ = true;
        if (!settingsLoaded_)
            platform::log("The launch waits for the stored password");
        finishLaunchingWhenReady();
    });
    return true;
}

void AppDelegate::finishLaunchingWhenReady() {
    if (launchWaitOver_ && settingsLoaded_)
        finishLaunching();
}

void AppDelegate::finishLaunching() {
    session_.pullforRefresh = false;
    const auto& device = platform::env().device;
    window_ = std::make_unique<platform::ui::Window>(
        platform::ui::Rect{0, 0, device.screenWidth, device.screenHeight});
    const bool phone = device.userInterfaceIdiom == platform::UserInterfaceIdiom::Phone;
    viewController_ =
        std::make_shared<ViewController>(phone ? "ViewController_iPhone" : "ViewController_iPad");
    session_.dToken = "";
    // The settings were loaded before (the launch waited for them), so the login screen's
    // view, loading now, finds the stored credentials and may sign in automatically.
    iDNavCntrlr_ = std::make_shared<platform::ui::NavigationController>(viewController_);
    window_->setRootViewController(iDNavCntrlr_);
    window_->makeKeyAndVisible();
    registerForPushNotifications();
}

void AppDelegate::registerForPushNotifications() {
    auto& push = *platform::env().push;
    if (session_.brand().pushRegistration == PushRegistrationStyle::LegacyOnly) {
        push.registerForRemoteNotificationTypes(kAlertBadgeSound);
        return;
    }
    const double systemVersion = std::strtod(platform::env().device.systemVersion.c_str(), nullptr);
    if (systemVersion >= 8.0) {
        push.registerUserNotificationSettings(kAlertBadgeSound);
        push.registerForRemoteNotifications();
        platform::logf("Notifications types: %@",
                       push.isRegisteredForRemoteNotifications() ? "Yes" : "No");
    } else {
        push.registerForRemoteNotificationTypes(kAlertBadgeSound);
        platform::logf("Notifications types: %x", push.enabledRemoteNotificationTypes());
    }
}

std::optional<int> AppDelegate::applicationSupportedInterfaceOrientationsForWindow(
    platform::ui::Window& window) {
    if (!session_.brand().answersOrientationQuery)
        return std::nullopt;
    const auto* root = window.rootViewController();
    const auto* presented = root ? root->presentedViewController() : nullptr;
    if (presented != nullptr && !presented->isBeingDismissed()) {
        const std::string name = presented->screenName();
        if (name == "MPMoviePlayerViewController" ||
            name == "MPInlineVideoFullscreenViewController")
            return platform::ui::kOrientationMaskAllButUpsideDown;
    }
    return platform::ui::kOrientationMaskPortrait;
}

void AppDelegate::applicationHandleEventsForBackgroundURLSession(const std::string&,
                                                                 std::function<void()> completion) {
    platform::logf("%s ", "AppDelegate::applicationHandleEventsForBackgroundURLSession");
    platform::env().downloadSession->setBackgroundSessionCompletionHandler(std::move(completion));
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const std::string& deviceToken) {
    session_.dToken = pushTokenDigits(deviceToken);
    platform::logf("Push tOken---%@", session_.dToken);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const std::string& errorDescription) {
    platform::logf("failed to get token, error: %@", errorDescription);
    session_.dToken = "";
}

void AppDelegate::applicationDidReceiveRemoteNotification(const platform::PushValue& userInfo) {
    const auto message = platform::alertMessage(userInfo);
    if (!message || !applicationShowsRemoteNotifications())
        return;
    // Over whatever screen is on top, not only the login screen, so the user sees it.
    auto* top = iDNavCntrlr_ ? iDNavCntrlr_->visibleViewController() : nullptr;
    if (top != nullptr)
        service::showNotice(top->view(), *message);
}
