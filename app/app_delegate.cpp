#include "app/app_delegate.h"

#include <cstdlib>
#include <utility>

#include "app/view_controller.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "service/answer_text.h"
#include "service/messages.h"
#include "video/clip_storage.h"

namespace {

constexpr const char* kIsAutoUpdate = "isAutoUpdate";
constexpr const char* kIsPushNotif = "isPushNotif";
constexpr const char* kIsAutoLogin = "isAutoLogin";
constexpr const char* kIsAlertsFirstUpdate = "isAlertsFirstUpdate";
constexpr const char* kLoggedUserName = "loggedUserName";
constexpr const char* kLoggedPassword = "loggedPassword";
constexpr const char* kBBBK = "BBBK";
constexpr const char* kAutoLogin = "autoLogin";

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

void writeText(platform::SettingsStore& store, const char* key,
               const std::optional<std::string>& value) {
    if (value) {
        store.setString(key, *value);
    } else {
        store.removeObject(key);
    }
}

}  // namespace

AppDelegate::AppDelegate(Brand brand) : brand_(std::move(brand)) {
    sharedDelegate = this;
}

AppDelegate::~AppDelegate() {
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return sharedDelegate;
}

void AppDelegate::loadSettings(std::function<void()> done) {
    auto& store = *platform::env().settings;
    isAutoUpdate = isPushNotif = isAlertsFirstUpdate = isAutoLogin = false;
    isAutoUpdate = store.boolForKey(kIsAutoUpdate);
    isPushNotif = store.boolForKey(kIsPushNotif);
    isAutoLogin = store.boolForKey(kIsAutoLogin);
    isAlertsFirstUpdate = store.boolForKey(kIsAlertsFirstUpdate);
    loggedUserName = store.stringForKey(kLoggedUserName);
    BBBK = store.stringForKey(kBBBK);
    autoLogin = store.boolForKey(kAutoLogin);
    // Never waited for here: the main thread goes on (the launch picture stays drawn and
    // answers) until the answer comes.
    platform::env().secureStore->readAsync(
        kLoggedPassword, [this, alive = std::weak_ptr<bool>(alive_),
                          done = std::move(done)](std::optional<std::string> password) {
            if (alive.expired())
                return;
            loggedPassword = std::move(password);
            if (done)
                done();
        });
}

void AppDelegate::saveSettings() {
    auto& store = *platform::env().settings;
    store.setBool(kAutoLogin, autoLogin);
    store.setBool(kIsAutoUpdate, isAutoUpdate);
    store.setBool(kIsPushNotif, isPushNotif);
    store.setBool(kIsAutoLogin, isAutoLogin);
    store.setBool(kIsAlertsFirstUpdate, isAlertsFirstUpdate);
    writeText(store, kLoggedUserName, loggedUserName);
    auto& secure = *platform::env().secureStore;
    if (loggedPassword) {
        secure.write(kLoggedPassword, *loggedPassword);
    } else {
        secure.remove(kLoggedPassword);
    }
    writeText(store, kBBBK, BBBK);
    store.synchronize();
}

void AppDelegate::setBBBKID(const std::string& serialNumber) {
    BBBK = serialNumber;
    saveSettings();
}

std::string AppDelegate::getDefautDeviceID() const {
    if (!BBBK || service::characterCount(*BBBK) < 6)
        return "N/A";
    return *BBBK;
}

bool AppDelegate::isInternetAvailable() const {
    return service::isInternetAvailable();
}

service::Credentials AppDelegate::credentials() const {
    return {loggedUserName.value_or(""), loggedPassword.value_or(""), dToken};
}

void AppDelegate::setBackgroundSessionCompletionHandler(std::function<void()> handler) {
    std::lock_guard lock(completionMutex_);
    backgroundSessionCompletionHandler_ = std::move(handler);
}

std::function<void()> AppDelegate::takeBackgroundSessionCompletionHandler() {
    std::lock_guard lock(completionMutex_);
    return std::exchange(backgroundSessionCompletionHandler_, nullptr);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const platform::ui::LaunchOptions&) {
    // The launch picture stays up for 2 seconds, and for as long as the secure store takes
    // to give the password, which it reads meanwhile; the event loop keeps running, and
    // nothing else happens before both are over. A push payload in the options is not shown.
    video::removeIncomingLeftovers(platform::env().documentsDirectory);
    loadSettings([this] {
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
    pullforRefresh = false;
    const auto& device = platform::env().device;
    window_ = std::make_unique<platform::ui::Window>(
        platform::ui::Rect{0, 0, device.screenWidth, device.screenHeight});
    const bool phone = device.userInterfaceIdiom == platform::UserInterfaceIdiom::Phone;
    viewController_ =
        std::make_shared<ViewController>(phone ? "ViewController_iPhone" : "ViewController_iPad");
    dToken = "";
    // The settings were loaded before (the launch waited for them), so the login screen's
    // view, loading now, finds the stored credentials and may sign in automatically.
    iDNavCntrlr_ = std::make_shared<platform::ui::NavigationController>(viewController_);
    window_->setRootViewController(iDNavCntrlr_);
    window_->makeKeyAndVisible();
    registerForPushNotifications();
}

void AppDelegate::registerForPushNotifications() {
    auto& push = *platform::env().push;
    if (brand_.pushRegistration == PushRegistrationStyle::LegacyOnly) {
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
    if (!brand_.answersOrientationQuery)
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
    setBackgroundSessionCompletionHandler(std::move(completion));
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const std::string& deviceToken) {
    dToken = pushTokenDigits(deviceToken);
    platform::logf("Push tOken---%@", dToken);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const std::string& errorDescription) {
    platform::logf("failed to get token, error: %@", errorDescription);
    dToken = "";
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
