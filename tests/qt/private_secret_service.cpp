#include "tests/qt/private_secret_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace qt_testing {
namespace {

constexpr int kStartLimitMs = 30'000;
const QString kConnectionName = "private-secret-service";

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10'000))
        process.kill();
    process.waitForFinished();
}

std::string failedToStart(const QString& program, const QProcess& process, const char* package) {
    return program.toStdString() + " did not start (" + process.errorString().toStdString() +
           "); it comes with Debian's " + package + " package";
}

}  // namespace

PrivateSecretService::PrivateSecretService()
    : home_(QCoreApplication::applicationDirPath() + "/private-keyring-XXXXXX") {
    failure_ = start();
}

PrivateSecretService::~PrivateSecretService() {
    QDBusConnection::disconnectFromBus(kConnectionName);
    stop(keyring_);
    stop(bus_);
}

QProcessEnvironment PrivateSecretService::homeEnvironment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    const QDir home(home_.path());
    environment.insert("HOME", home.path());
    for (const auto& [variable, folder] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
        environment.insert(variable, home.filePath(folder));
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    // No unlock prompt may show on the user's screen.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

QProcessEnvironment PrivateSecretService::environment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    return environment;
}

std::string PrivateSecretService::start() {
    if (!home_.isValid())
        return "no throw-away home: " + home_.errorString().toStdString();
    const QString runtime = homeEnvironment().value("XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    bus_.setProcessEnvironment(homeEnvironment());
    bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
    if (!bus_.waitForStarted(kStartLimitMs))
        return failedToStart("dbus-daemon", bus_, "dbus");
    while (!bus_.canReadLine())
        if (!bus_.waitForReadyRead(kStartLimitMs))
            return "dbus-daemon gave no address: " + bus_.readAllStandardError().toStdString();
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();

    auto keyringEnvironment = homeEnvironment();
    keyringEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    keyring_.setProcessEnvironment(keyringEnvironment);
    // --unlock reads the login keyring's password from standard input; an empty line makes
    // (and then opens) a keyring with an empty password.
    keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(kStartLimitMs))
        return failedToStart("gnome-keyring-daemon", keyring_, "gnome-keyring");
    keyring_.write("\n");
    keyring_.closeWriteChannel();

    const QDeadlineTimer deadline(kStartLimitMs);
    while (!keyringServes()) {
        // Waiting for its end doubles as the pause between looks.
        if (keyring_.waitForFinished(50))
            return "gnome-keyring-daemon ended: " + keyring_.readAllStandardError().toStdString();
        if (deadline.hasExpired())
            return "gnome-keyring-daemon did not serve a login keyring in time";
    }
    return {};
}

// The keyring serves once the default collection has a keyring behind it. The call starts
// nothing: until the daemon owns its name, it fails.
bool PrivateSecretService::keyringServes() const {
    auto bus = QDBusConnection::connectToBus(address_, kConnectionName);
    auto call =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                       "org.freedesktop.Secret.Service", "ReadAlias");
    call << QString("default");
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5'000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path() != "/";
}

}  // namespace qt_testing
