// Desktop notifications against a notification service of the test's own, on a private
// session bus: the user's desktop never sees them.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/qt/desktop_notifications.h"
#include "tests/qt/event_loop.h"

namespace {

using platform::qt::showDesktopNotification;

// Answers every call on its path as a notification server does, keeping the calls.
class FakeNotificationServer : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    // Keeps each message in arrival order and answers with an unsigned 1 as the notification id.
    // Returning true tells Qt the call is handled, so no error reply is sent.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls.push_back(message);
        connection.send(message.createReply(QVariant::fromValue(1u)));
        return true;
    }
    // The first test reads these by index and expects the at-th entry to be the at-th notification
    // sent.
    std::vector<QDBusMessage> calls;
};

class DesktopNotifications : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh environment with only HOME, pointed at the temporary directory, and PATH, so the
        // private daemon takes nothing else from the user's session.
        QProcessEnvironment environment;
        environment.insert("HOME", home.path());
        environment.insert("PATH", qEnvironmentVariable("PATH"));
        bus.setProcessEnvironment(environment);
        // --print-address writes the bus address as one line on stdout. --nofork keeps the daemon
        // as this very child, so TearDown can kill it.
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
        // GTEST_SKIP in SetUp skips the test instead of failing it on machines without
        // dbus-daemon.
        if (!bus.waitForStarted(10000))
            GTEST_SKIP() << "no dbus-daemon";
        // A read may end before the whole address line has come, so this loops until a full line
        // is there. It fails SetUp after 10 s without output.
        while (!bus.canReadLine())
            ASSERT_TRUE(bus.waitForReadyRead(10000)) << "dbus-daemon gave no address";
        address = QString::fromUtf8(bus.readLine()).trimmed();
    }
    void TearDown() override {
        // Qt reuses a connection by name. Dropping these before the daemon dies makes the next
        // test's connect open a fresh connection to its own bus.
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

TEST_F(DesktopNotifications, TheMessageGoesToTheNotificationServiceAsPlainText) {
    QDBusConnection serverBus = connect("notification-server");
    FakeNotificationServer server;
    // Registered at the standard object path and service name, so calls to the notification
    // service reach server.
    ASSERT_TRUE(serverBus.registerVirtualObject("/org/freedesktop/Notifications", &server));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    // Servers may read the body as markup: a payload's text must show as written, never as
    // formatting, a link or a picture.
    const struct {
        const char* message;
        const char* body;
    } cases[] = {
        {"Speeding (high): Delivery Van", "Speeding (high): Delivery Van"},
        {"<b>Door</b> open & <i>alarm</i>",
         "&lt;b&gt;Door&lt;/b&gt; open &amp; &lt;i&gt;alarm&lt;/i&gt;"},
        {R"(<a href="http://127.0.0.1/x">tap</a>)",
         "&lt;a href=&quot;http://127.0.0.1/x&quot;&gt;tap&lt;/a&gt;"},
        {"<img src='file:///etc/passwd'/>", "&lt;img src=&#39;file:///etc/passwd&#39;/&gt;"},
        {"&amp; already", "&amp;amp; already"},
    };
    const QDBusConnection app = connect("app");
    for (const auto& c : cases)
        showDesktopNotification(app, "Wendle", c.message);
    // Waits, up to runUntil's default limit, until every case has reached the server.
    ASSERT_TRUE(qt_testing::runUntil([&] { return server.calls.size() == std::size(cases); }));
    for (std::size_t at = 0; at < std::size(cases); ++at) {
        SCOPED_TRACE(cases[at].message);
        const QDBusMessage& call = server.calls[at];
        EXPECT_EQ(call.interface(), "org.freedesktop.Notifications");
        EXPECT_EQ(call.member(), "Notify");
        // The Notify signature is: app name, replaces id, icon, summary, body, actions, hints and
        // timeout.
        EXPECT_EQ(call.signature(), "susssasa{sv}i");
        const auto arguments = call.arguments();
        ASSERT_EQ(arguments.size(), 8);
        // Argument 0 is the app name and argument 3 the summary. Argument 4, the body, must be the
        // escaped text. Argument 7, the timeout, is expected to be -1.
        EXPECT_EQ(arguments[0].toString(), "Wendle");
        EXPECT_EQ(arguments[3].toString(), "Wendle");
        EXPECT_EQ(arguments[4].toString(), cases[at].body);
        EXPECT_EQ(arguments[7].toInt(), -1);
    }
    // The connection holds a raw pointer to server, so it is unregistered before server goes out
    // of scope.
    serverBus.unregisterObject("/org/freedesktop/Notifications");
}

// Nobody owns the service name yet: the notification is dropped, not kept for a service
// that comes later, and nothing is printed; nor without a bus at all.
TEST_F(DesktopNotifications, NoServiceOrNoBusIsSkippedQuietly) {
    // Qt's D-Bus thread may print too.
    static std::mutex printing;
    // These are static because the handler is a captureless lambda, which converts to a plain
    // function pointer and so cannot reach locals.
    static std::vector<QString> printed;
    // Static storage outlives one run of the test, so it is emptied at the start.
    printed.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(printing);
            printed.push_back(text);
        });
    const QDBusConnection app = connect("app");
    showDesktopNotification(app, "Wendle", "nobody listens");
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus("unix:path=/dev/null/no-bus", "nowhere");
    showDesktopNotification(nowhere, "Wendle", "no bus at all");

    QDBusConnection serverBus = connect("notification-server");
    FakeNotificationServer server;
    ASSERT_TRUE(serverBus.registerVirtualObject("/org/freedesktop/Notifications", &server));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));
    // Sent over the same app connection as the dropped call. Only this one is expected to reach
    // the server.
    showDesktopNotification(app, "Wendle", "someone listens");
    ASSERT_TRUE(qt_testing::runUntil([&] { return !server.calls.empty(); }));
    // The previous handler is restored before printed is read. The lock still guards against a
    // late append from Qt's D-Bus thread.
    qInstallMessageHandler(previous);
    std::lock_guard lock(printing);
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0].arguments().value(4).toString(), "someone listens");
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when printed is not empty.
    EXPECT_TRUE(printed.empty()) << printed.front().toStdString();
    serverBus.unregisterObject("/org/freedesktop/Notifications");
    // "nowhere" is not among the names TearDown drops, so it is disconnected here.
    QDBusConnection::disconnectFromBus("nowhere");
}

}  // namespace
