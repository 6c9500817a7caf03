#pragma once
// A Secret Service of the test's own: a D-Bus session bus and a gnome-keyring daemon whose
// home (and so its keyring files) is a throw-away folder beside the test program, for as
// long as this object lives. Programs started with environment() keep their secrets there,
// never in the user's keyring.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qt_testing {

class PrivateSecretService {
  public:
    enum class Kind {
        Keyring,  // the bus and the keyring daemon
        // A bus that has no Secret Service and can start none (no service files): a session
        // where the keychain is missing.
        BusOnly,
    };

    // Starts the bus and the keyring daemon, its login keyring unlocked, and waits until the
    // keyring serves; failure() says why when it does not.
    explicit PrivateSecretService(Kind kind = Kind::Keyring);
    ~PrivateSecretService();
    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    // Empty once the service runs.
    const std::string& failure() const { return failure_; }

    // The test's own environment with the private session bus in place of any other.
    QProcessEnvironment environment() const;

    // Stops the keyring daemon (SIGSTOP) until resume(): the bus still takes the calls for
    // it, which wait unanswered, as with a keyring that is slow to answer. Calls that wait
    // past D-Bus's time-out (25 s) fail with it.
    void hold();
    void resume();

  private:
    std::string start(Kind kind);
    // The daemons' environment: everything they keep lives under the throw-away home.
    QProcessEnvironment homeEnvironment() const;
    bool keyringServes() const;

    QTemporaryDir home_;
    bool held_ = false;
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    std::string failure_;
};

}  // namespace qt_testing
