#include "platform/qt/qt_push_service.h"

#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/blocking_fetch.h"
#include "platform/environment.h"
#include "platform/push_payload.h"
#include "platform/qt/desktop_notifications.h"

namespace platform::qt {
namespace {

// The gateway holds a poll up to this long; the fetch allows a margin beyond it.
constexpr int kPollSeconds = 25;
constexpr double kPollTimeLimit = kPollSeconds + 10;
constexpr double kRegisterTimeLimit = 30;
// After a failed poll (the gateway restarting, the network gone) before the next.
constexpr double kRetryPause = 5;
// A platform token is 32 bytes; anything much longer is not a token.
constexpr std::size_t kMaxTokenDigits = 256;

bool isToken(const std::string& text) {
    return !text.empty() && text.size() <= kMaxTokenDigits &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string failureDescription(const FetchResult& result) {
    if (result.error)
        return result.error->localizedDescription;
    if (!result.ok())
        return "the push gateway answered HTTP " + std::to_string(result.statusCode);
    return "the push gateway sent no token";
}

// The main thread's part of an arriving payload: the app's delegate gets it, and the
// desktop shows it too while the window is not the active one.
void receive(const std::string& payloadJson, const std::string& appName) {
    deliverRemoteNotification(payloadJson);
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    const auto payload = PushValue::parse(payloadJson);
    if (const auto message = payload ? alertMessage(*payload) : std::nullopt)
        showDesktopNotification(appName, *message);
}

// The worker: register for a token, then poll for payloads until cancelled. A gateway
// that forgets the token (restarted) is asked for a new one.
void registerAndPoll(WorkerContext& job, const std::string& gateway, const std::string& appName) {
    BlockingFetcher& fetcher = *installedFetcher();
    while (!job.isCancelled()) {
        const FetchResult registered =
            fetcher.fetch(job, {gateway + "push/register", kRegisterTimeLimit});
        if (job.isCancelled())
            return;
        if (!registered.ok() || !isToken(registered.body)) {
            job.post([description = failureDescription(registered)] {
                deliverRegistrationFailure(description);
            });
            return;
        }
        const std::string token = registered.body;
        job.post([text = tokenTextForm(token)] { deliverDeviceToken(text); });
        const std::string pollURL =
            gateway + "push/poll?token=" + token + "&wait=" + std::to_string(kPollSeconds);
        for (;;) {
            const FetchResult polled = fetcher.fetch(job, {pollURL, kPollTimeLimit});
            if (job.isCancelled())
                return;
            if (polled.statusCode == 404)
                break;
            if (polled.statusCode == 200 && !polled.error) {
                job.post([payload = polled.body, appName] { receive(payload, appName); });
            } else if (polled.statusCode != 204 && !job.pause(kRetryPause)) {
                return;
            }
        }
    }
}

}  // namespace

QtPushService::QtPushService(std::string gatewayURL, std::string appName)
    : gatewayURL_(std::move(gatewayURL)), appName_(std::move(appName)) {
    if (!gatewayURL_.empty() && !gatewayURL_.ends_with('/'))
        gatewayURL_ += '/';
}

void QtPushService::registerForRemoteNotifications() {
    remoteRequested_ = true;
    startRegistration();
}

bool QtPushService::isRegisteredForRemoteNotifications() const {
    return remoteRequested_ && !gatewayURL_.empty();
}

void QtPushService::registerForRemoteNotificationTypes(int types) {
    requestedTypes_ = types;
    registerForRemoteNotifications();
}

int QtPushService::enabledRemoteNotificationTypes() const {
    return isRegisteredForRemoteNotifications() ? requestedTypes_ : 0;
}

void QtPushService::stop() {
    worker_.reset();
    scope_.cancelAll();
}

void QtPushService::startRegistration() {
    if (worker_)
        scope_.cancelWorker(*worker_);
    worker_.reset();
    if (gatewayURL_.empty()) {
        // Answered later, as a platform answers, not from inside the registration call.
        scope_.performAfter(0, [] { deliverRegistrationFailure("no push gateway configured"); });
        return;
    }
    worker_ = scope_.startWorker([gateway = gatewayURL_, appName = appName_](WorkerContext& job) {
        registerAndPoll(job, gateway, appName);
    });
}

}  // namespace platform::qt
