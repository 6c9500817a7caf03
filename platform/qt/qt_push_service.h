#pragma once
// Push on the desktop: the push gateway named at start (the demo service's push channel)
// hands out a token and then answers long polls with notification payloads. A worker does
// the registration and the polls; tokens, failures and payloads reach the app on the main
// thread. Without a gateway every registration fails.

#include <optional>
#include <string>

#include "platform/push.h"
#include "platform/scope.h"

namespace platform::qt {

class QtPushService : public PushService {
  public:
    // `appName` names the app in desktop notifications.
    QtPushService(std::string gatewayURL, std::string appName);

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
    std::string appName_;
    int requestedTypes_ = 0;
    bool remoteRequested_ = false;
    std::optional<WorkerId> worker_;
    Scope scope_;
};

}  // namespace platform::qt
