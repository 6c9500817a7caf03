#pragma once
// Desktop notifications through the freedesktop notification service on the session bus.

#include <string>

class QDBusConnection;

namespace platform::qt {

// Shows `message`, as written (never as markup), in a notification from `appName` on `bus`;
// quietly nothing where there is no bus or no notification service (the call is sent
// without waiting for an answer).
void showDesktopNotification(const QDBusConnection& bus, const std::string& appName,
                             const std::string& message);
// The same on the session bus.
void showDesktopNotification(const std::string& appName, const std::string& message);

}  // namespace platform::qt
