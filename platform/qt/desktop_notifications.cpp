#include "platform/qt/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace platform::qt {
namespace {

// Notification servers may read the body as markup: &, <, > and quotes go as entities, so
// a payload's text shows as written, never as formatting, a link or a picture.
QString notificationBody(const std::string& message) {
    return QString::fromStdString(message).toHtmlEscaped().replace('\'', "&#39;");
}

}  // namespace

void showDesktopNotification(const QDBusConnection& bus, const std::string& appName,
                             const std::string& message) {
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                         "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    const QString name = QString::fromStdString(appName);
    // app name, replaces id, icon, summary, body, actions, hints, expiry (-1: the server's).
    notify << name << 0u << QString() << name << notificationBody(message) << QStringList()
           << QVariantMap() << -1;
    bus.send(notify);
}

void showDesktopNotification(const std::string& appName, const std::string& message) {
    showDesktopNotification(QDBusConnection::sessionBus(), appName, message);
}

}  // namespace platform::qt
