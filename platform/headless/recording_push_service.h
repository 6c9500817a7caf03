#pragma once
// A push service that records the registration calls and answers as configured. Tests
// play the platform's part: they hand over a token, a failure or a payload when they like,
// and it reaches the application's delegate at once.

#include <string>
#include <string_view>
#include <vector>

#include "platform/push.h"

namespace platform::headless {

class RecordingPushService : public PushService {
  public:
    struct Call {
        std::string name;  // the operation, e.g. "registerForRemoteNotifications"
        int types = 0;     // the type mask passed, where the call takes one
        bool operator==(const Call&) const = default;
    };

    void registerUserNotificationSettings(int types) override {
        calls_.push_back({"registerUserNotificationSettings", types});
    }
    void registerForRemoteNotifications() override {
        calls_.push_back({"registerForRemoteNotifications", 0});
    }
    bool isRegisteredForRemoteNotifications() const override { return registered_; }
    void registerForRemoteNotificationTypes(int types) override {
        calls_.push_back({"registerForRemoteNotificationTypes", types});
    }
    int enabledRemoteNotificationTypes() const override { return enabledTypes_; }

    void deliverToken(const std::string& tokenText) { deliverDeviceToken(tokenText); }
    void failRegistration(const std::string& description) {
        deliverRegistrationFailure(description);
    }
    void deliverPayload(std::string_view payloadJson) { deliverRemoteNotification(payloadJson); }

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    void setRegistered(bool registered) { registered_ = registered; }
    void setEnabledTypes(int types) { enabledTypes_ = types; }

  private:
    std::vector<Call> calls_;
    bool registered_ = false;
    int enabledTypes_ = 0;
};

}  // namespace platform::headless
