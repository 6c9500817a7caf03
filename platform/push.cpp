/*
 * Hands a push service's events to the running application's delegate and drops each one when no
 * application runs. It also builds the platform's text form of a token from its hexadecimal
 * digits.
 */
#include "platform/push.h"

#include "platform/main_thread.h"
#include "platform/push_payload.h"
#include "platform/ui/application.h"

namespace platform {
namespace {

// Asserts that it runs on the main thread; nullptr when no shared application exists, which every
// caller below treats as "drop the event".
ui::ApplicationDelegate* runningDelegate() {
    PLATFORM_ASSERT_MAIN_THREAD();
    ui::Application* application = ui::Application::shared();
    return application ? &application->delegate() : nullptr;
}

}  // namespace

void deliverDeviceToken(const std::string& tokenText) {
    if (auto* delegate = runningDelegate())
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(tokenText);
}

void deliverRegistrationFailure(const std::string& description) {
    if (auto* delegate = runningDelegate())
        delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(description);
}

void deliverRemoteNotification(std::string_view payloadJson) {
    auto* delegate = runningDelegate();
    if (delegate == nullptr)
        return;
    // Text that does not parse as JSON is dropped without telling the delegate.
    if (const auto payload = PushValue::parse(payloadJson))
        delegate->applicationDidReceiveRemoteNotification(*payload);
}

bool runningApplicationShowsRemoteNotifications() {
    const auto* delegate = runningDelegate();
    return delegate != nullptr && delegate->applicationShowsRemoteNotifications();
}

std::string tokenTextForm(std::string_view hexDigits) {
    std::string text = "<";
    // Cuts the digits into groups of 8, the last one possibly shorter: "0123456789ab" gives
    // "<01234567 89ab>", and no digits give "<>".
    for (std::size_t at = 0; at < hexDigits.size(); at += 8) {
        if (at > 0)
            text += ' ';
        text += hexDigits.substr(at, 8);
    }
    return text + ">";
}

}  // namespace platform
