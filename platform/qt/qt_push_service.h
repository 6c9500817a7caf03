#pragma once
// Push registration on the desktop: the calls are taken and remembered; no push channel
// is connected yet, so the app is never registered for remote notifications.

#include "platform/push.h"

namespace platform::qt {

class QtPushService : public PushService {
  public:
    void registerUserNotificationSettings(int types) override { requestedTypes_ = types; }
    void registerForRemoteNotifications() override { remoteRequested_ = true; }
    bool isRegisteredForRemoteNotifications() const override { return false; }
    void registerForRemoteNotificationTypes(int types) override {
        requestedTypes_ = types;
        remoteRequested_ = true;
    }
    int enabledRemoteNotificationTypes() const override { return 0; }

    int requestedTypes() const { return requestedTypes_; }
    bool remoteRegistrationRequested() const { return remoteRequested_; }

  private:
    int requestedTypes_ = 0;
    bool remoteRequested_ = false;
};

}  // namespace platform::qt
