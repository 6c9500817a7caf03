#pragma once
// Remote-notification registration calls.

namespace platform {

// Notification type mask bits: badge 1, sound 2, alert 4.
constexpr int kNotificationTypeBadge = 1;
constexpr int kNotificationTypeSound = 2;
constexpr int kNotificationTypeAlert = 4;

class PushService {
  public:
    virtual ~PushService() = default;
    virtual void registerUserNotificationSettings(int types) = 0;
    virtual void registerForRemoteNotifications() = 0;
    virtual bool isRegisteredForRemoteNotifications() const = 0;
    virtual void registerForRemoteNotificationTypes(int types) = 0;  // the legacy call
    virtual int enabledRemoteNotificationTypes() const = 0;
};

}  // namespace platform
