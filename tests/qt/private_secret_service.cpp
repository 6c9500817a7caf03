/*
 * Runs a private dbus-daemon and, unless the kind is BusOnly, a gnome-keyring-daemon on it, both
 * with HOME and the XDG folders under a temporary directory. The constructor calls start(). It
 * launches the bus and reads the bus's address from its output. It then launches the keyring,
 * feeds it an empty password and polls keyringServes() until the default alias resolves.
 * environment() hands the address to tests. hold() and resume() send SIGSTOP and SIGCONT. The
 * destructor resumes the keyring, then stops it before the bus.
 */
#include "tests/qt/private_secret_service.h"

#include <signal.h>
#include <sys/types.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace qt_testing {
namespace {

// Milliseconds allowed for each process start, for the address line, and for the whole wait on the
// keyring.
constexpr int kStartLimitMs = 30'000;

// Written into the home folder for BusOnly: session-bus rules with no service directories, so the
// bus can activate nothing on demand.
const char kBusOnlyConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
// keyringServes() opens its bus connection under this name, and the destructor drops it by the
// same name.
const QString kConnectionName = "private-secret-service";

// SIGTERM first with up to 10 s to exit, then SIGKILL and an unbounded wait, so the process is
// reaped before its QProcess is destroyed.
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

PrivateSecretService::PrivateSecretService(Kind kind)
    : home_(QCoreApplication::applicationDirPath() + "/private-keyring-XXXXXX") {
    failure_ = start(kind);
}

PrivateSecretService::~PrivateSecretService() {
    QDBusConnection::disconnectFromBus(kConnectionName);
    resume();  // a stopped daemon would not end at terminate()
    stop(keyring_);
    stop(bus_);
}

void PrivateSecretService::hold() {
    if (held_ || keyring_.state() != QProcess::Running)
        return;
    // held_ becomes true only if SIGSTOP was delivered, so resume() signals only a process that
    // was really stopped, and a second hold() does nothing.
    held_ = ::kill(static_cast<pid_t>(keyring_.processId()), SIGSTOP) == 0;
}

void PrivateSecretService::resume() {
    if (!held_)
        return;
    ::kill(static_cast<pid_t>(keyring_.processId()), SIGCONT);
    held_ = false;
}

QProcessEnvironment PrivateSecretService::homeEnvironment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    const QDir home(home_.path());
    environment.insert("HOME", home.path());
    // For example, XDG_DATA_HOME becomes <home>/data; only the runtime folder is created, in
    // start().
    for (const auto& [variable, folder] :
         {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "runtime"}})
        environment.insert(variable, home.filePath(folder));
    // Keeps the daemons off the user's own session bus; the keyring is given the private bus's
    // address afterwards.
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

std::string PrivateSecretService::start(Kind kind) {
    if (!home_.isValid())
        return "no throw-away home: " + home_.errorString().toStdString();
    // XDG requires the runtime directory to be private to its owner, hence mode 0700.
    const QString runtime = homeEnvironment().value("XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList busArguments{"--session"};
    if (kind == Kind::BusOnly) {
        // The session bus's rules without its service directories: nothing to start.
        const QString config = QDir(home_.path()).filePath("bus-only.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(kBusOnlyConfig) < 0)
            return "cannot write " + config.toStdString();
        file.close();
        // Replaces --session, so only the written config applies.
        busArguments = {"--config-file=" + config};
    }
    bus_.setProcessEnvironment(homeEnvironment());
    bus_.start("dbus-daemon",
               busArguments + QStringList{"--nofork", "--nopidfile", "--print-address"});
    if (!bus_.waitForStarted(kStartLimitMs))
        return failedToStart("dbus-daemon", bus_, "dbus");
    // --print-address writes the address as one line; a partial read loops, and each wait gets the
    // full limit.
    while (!bus_.canReadLine())
        if (!bus_.waitForReadyRead(kStartLimitMs))
            return "dbus-daemon gave no address: " + bus_.readAllStandardError().toStdString();
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    if (kind == Kind::BusOnly)
        return {};

    auto keyringEnvironment = homeEnvironment();
    keyringEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    keyring_.setProcessEnvironment(keyringEnvironment);
    // --unlock reads the login keyring's password from standard input; an empty line makes
    // (and then opens) a keyring with an empty password.
    keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(kStartLimitMs))
        return failedToStart("gnome-keyring-daemon", keyring_, "gnome-keyring");
    // Closing standard input after the line ends the password that --unlock waits for.
    keyring_.write("\n");
    keyring_.closeWriteChannel();

    // One deadline covers the whole poll: each pass costs up to 50 ms of waiting plus up to 5 s
    // for the call.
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
    // Qt returns the existing connection when one already has this name, so repeated polls share
    // one connection.
    auto bus = QDBusConnection::connectToBus(address_, kConnectionName);
    auto call =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                       "org.freedesktop.Secret.Service", "ReadAlias");
    call << QString("default");
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5'000);
    // ReadAlias answers "/" while no collection holds the alias, so only another path counts as
    // serving.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path() != "/";
}

}  // namespace qt_testing
