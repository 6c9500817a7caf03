#include "platform/qt/qt_push_service.h"

#include <QGuiApplication>
#include <utility>

#include "platform/environment.h"
#include "platform/push_gateway_client.h"
#include "platform/push_payload.h"
#include "platform/qt/desktop_notifications.h"

namespace platform::qt {
namespace {

// The main thread's part of an arriving payload: the app's delegate gets it, and the
// desktop shows it too while the window is not the active one, unless the user switched
// notifications off in the app.
void receive(const std::string& payloadJson, const DesktopNotifier& notify) {
    deliverRemoteNotification(payloadJson);
    if (QGuiApplication::applicationState() == Qt::ApplicationActive ||
        !runningApplicationShowsRemoteNotifications())
        return;
    const auto payload = PushValue::parse(payloadJson);
    if (const auto message = payload ? alertMessage(*payload) : std::nullopt)
        notify(*message);
}

PushGatewayEvents gatewayEvents(const DesktopNotifier& notify) {
    return {.token = deliverDeviceToken,
            .registrationFailed = deliverRegistrationFailure,
            .payload = [notify](const std::string& payloadJson) { receive(payloadJson, notify); }};
}

}  // namespace

QtPushService::QtPushService(std::string gatewayURL, std::string appName, DesktopNotifier notify)
    : gatewayURL_(std::move(gatewayURL)), notify_(std::move(notify)) {
    if (!notify_)
        notify_ = [appName = std::move(appName)](const std::string& message) {
            showDesktopNotification(appName, message);
        };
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
    // The long poll waits for the program's life: beside the pool, never holding one of its
    // threads.
    worker_ = scope_.startLongWaitingWorker(
        [gateway = gatewayURL_, events = gatewayEvents(notify_)](WorkerContext& job) {
            runPushGatewayClient(job, *installedFetcher(), *installedRunLoop(), gateway, events);
        });
}

}  // namespace platform::qt
