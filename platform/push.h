#pragma once
// Remote notifications: the registration calls the app makes, and the events a runtime's
// push service hands back to the application's delegate.

#include <string>
#include <string_view>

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

// A push service's events, delivered to the running application's delegate on the main
// thread; dropped while no application runs.
//
// `tokenText` is the platform's text form of the token bytes: "<" hexadecimal groups of 8
// digits separated by spaces ">".
void deliverDeviceToken(const std::string& tokenText);
void deliverRegistrationFailure(const std::string& description);
// `payloadJson` as received; what is not JSON is dropped.
void deliverRemoteNotification(std::string_view payloadJson);
// Whether the running application shows arriving notifications now; false while none runs.
bool runningApplicationShowsRemoteNotifications();

// The platform's text form of a token given as hexadecimal digits.
std::string tokenTextForm(std::string_view hexDigits);

}  // namespace platform
