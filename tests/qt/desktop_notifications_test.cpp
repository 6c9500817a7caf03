// Desktop notifications against a notification service of the test's own, on a private
// session bus: the user's desktop never sees them.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "platform/qt/desktop_notifications.h"
#include "tests/qt/event_loop.h"

namespace {

using platform::qt::showDesktopNotification;

// Answers every call on its path as a notification server does, keeping the calls.
class FakeNotificationServer : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message);
        connection.send(message.createReply(QVariant::fromValue(1u)));
        return true;
    }
    std::vector<QDBusMessage> calls;
};

class DesktopNotifications : public ::testing::Test {
  protected:
    void SetUp() override {
        QProcessEnvironment environment;
        environment.insert("HOME", home.path());
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        bus.setProcessEnvironment(environment);
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
        if (!bus.waitForStarted(10000))
            GTEST_SKIP() << "no dbus-daemon";
        while (!bus.canReadLine())
            ASSERT_TRUE(bus.waitForReadyRead(10000)) << "dbus-daemon gave no address";
        address = QString::fromUtf8(bus.readLine()).trimmed();
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("notification-server");
        QDBusConnection::disconnectFromBus("app");
        bus.kill();
        bus.waitForFinished();
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(address, name);
    }

    QTemporaryDir home;
    QProcess bus;
    QString address;
};

TEST_F(DesktopNotifications, TheMessageGoesToTheNotificationService) {
    QDBusConnection serverBus = connect("notification-server");
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerVirtualObject("/org/freedesktop/Notifications", &server));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    showDesktopNotification(connect("app"), "Wendle", "Speeding (high): Delivery Van");
    ASSERT_TRUE(qt_testing::runUntil([&] { return !server.calls.empty(); }));
    const QDBusMessage& call = server.calls[0];
    EXPECT_EQ(call.interface(), "org.freedesktop.Notifications");
    EXPECT_EQ(call.member(), "Notify");
    EXPECT_EQ(call.signature(), "susssasa{sv}i");
    const auto arguments = call.arguments();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[0].toString(), "Wendle");
    EXPECT_EQ(arguments[3].toString(), "Wendle");
    EXPECT_EQ(arguments[4].toString(), "Speeding (high): Delivery Van");
    EXPECT_EQ(arguments[7].toInt(), -1);
    serverBus.unregisterObject("/org/freedesktop/Notifications");
}

TEST_F(DesktopNotifications, NoServiceOrNoBusIsSkippedQuietly) {
    showDesktopNotification(connect("app"), "Wendle", "nobody listens");
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus("unix:path=/dev/null/no-bus", "nowhere");
    EXPECT_FALSE(nowhere.isConnected());
    showDesktopNotification(nowhere, "Wendle", "no bus at all");
    QDBusConnection::disconnectFromBus("nowhere");
}

}  // namespace
