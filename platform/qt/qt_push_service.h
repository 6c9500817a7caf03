#pragma once
// Push on the desktop: the push gateway named at start (the demo service's push channel)
// hands out a token and then answers long polls with notification payloads. A worker runs
// the gateway's client (platform/push_gateway_client.h); tokens, the first failure and
// payloads reach the app on the main thread. Without a gateway every registration fails.

#include <functional>
#include <optional>
#include <string>

#include "platform/push.h"
#include "platform/scope.h"

namespace platform::qt {

// Shows a notification's message on the desktop.
using DesktopNotifier = std::function<void(const std::string& message)>;

class QtPushService : public PushService {
  public:
    // `appName` names the app in desktop notifications, which go to the session bus's
    // notification service unless `notify` is given.
    QtPushService(std::string gatewayURL, std::string appName, DesktopNotifier notify = {});

    void registerUserNotificationSettings(int types) override { requestedTypes_ = types; }
    void registerForRemoteNotifications() override;
    bool isRegisteredForRemoteNotifications() const override;
    void registerForRemoteNotificationTypes(int types) override;
    int enabledRemoteNotificationTypes() const override;
    // Ends the registration and the polls, and drops a failure not yet delivered. The
    // runtime calls it while its services are still installed: the scope needs them.
    void stop();

  private:
    void startRegistration();

    std::string gatewayURL_;
    DesktopNotifier notify_;
    int requestedTypes_ = 0;
    bool remoteRequested_ = false;
    std::optional<WorkerId> worker_;
    Scope scope_;
};

}  // namespace platform::qt
