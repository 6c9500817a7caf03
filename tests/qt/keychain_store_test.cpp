// The secure store over the keychain. Without a session bus (this suite has none), or on a
// bus without a Secret Service: secrets in memory, one warning, and no call runs the event
// loop or answers inside the call. In a keychain of the test's own (a private D-Bus session
// with gnome-keyring): the last of quick changes is the one kept, each data directory keeps
// its own password, the password survives a relaunch of the app, and a second tap while the
// password is being written is not handled inside the first. Held stopped, the keyring is
// slow, never missing: a read waits for it (or fails at D-Bus's time-out) while the store
// keeps using it, and changes made meanwhile reach it in order; the app's launch picture
// stays up and the app answers while the password is read, automatic sign-in waits for it,
// and a password typed afterwards is in the keyring at the next launch.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_runtime.h"
#include "tests/qt/demo_service_process.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/private_secret_service.h"
#include "tests/qt/wendle_process.h"

namespace {

const std::string kNoKeychain = "no keychain answers";

std::string fileText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// What `store` answers for `key`, once it does (the event loop runs meanwhile).
std::optional<std::string> readNow(platform::qt::KeychainSecureStore& store,
                                   const std::string& key) {
    std::optional<std::string> found;
    bool answered = false;
    store.readAsync(key, [&](std::optional<std::string> value) {
        found = std::move(value);
        answered = true;
    });
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(qt_testing::runUntil([&] { return answered; })) << "no answer for " << key;
    return found;
}

// Run twice: a second runtime in the process reaches the keychain as the first did.
TEST(KeychainStoreWithoutASessionBus, KeepsSecretsInMemoryWithoutRunningTheEventLoop) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir dir;
        const QString log = dir.filePath("app.log");
        platform::qt::QtRuntime runtime({.dataDirectory = dir.filePath("data").toStdString(),
                                         .logFile = log.toStdString(),
                                         .keychainService = "tracker-tests"});
        auto& store = runtime.secureStore();
        // Handled by the event loop: a second tap, say.
        bool eventHandled = false;
        QMetaObject::invokeMethod(
            qApp, [&] { eventHandled = true; }, Qt::QueuedConnection);

        store.write("pw", "x");
        store.remove("pw");
        store.write("pw", "y");
        std::vector<std::optional<std::string>> answers;
        store.readAsync("pw", [&](auto value) { answers.push_back(value); });
        // Asks the keychain, which fails.
        store.readAsync("never written", [&](auto value) { answers.push_back(value); });
        EXPECT_FALSE(eventHandled) << "a store call ran the event loop";
        EXPECT_TRUE(answers.empty()) << "answered inside the call";

        ASSERT_TRUE(qt_testing::runUntil([&] { return answers.size() == 2; }));
        EXPECT_EQ(answers[0], "y");
        EXPECT_EQ(answers[1], std::nullopt);
        EXPECT_TRUE(eventHandled);
        EXPECT_TRUE(store.usesMemory());
        store.write("pw", "z");
        EXPECT_EQ(readNow(store, "pw"), "z");
        EXPECT_EQ(readNow(store, "another"), std::nullopt);
        const std::string lines = fileText(log);
        EXPECT_NE(lines.find(kNoKeychain + " ("), std::string::npos) << lines;
        EXPECT_EQ(lines.find(kNoKeychain), lines.rfind(kNoKeychain)) << lines;
    }
}

// Waits until `process` has printed `text`; what it printed so far is added to `out`.
bool waitForOutput(QProcess& process, std::string& out, const std::string& text,
                   int limitMs = 30'000) {
    const QDeadlineTimer deadline(limitMs);
    while (out.find(text) == std::string::npos) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput().toStdString();
    }
    return true;
}

TEST(KeychainStoreOnABusWithoutASecretService, KeepsSecretsInMemoryWithOneWarning) {
    qt_testing::PrivateSecretService bus(qt_testing::PrivateSecretService::Kind::BusOnly);
    if (!bus.failure().empty())
        GTEST_SKIP() << "no private session bus for this test: " << bus.failure();
    QTemporaryDir dir;
    QProcess probe;
    probe.setProcessEnvironment(bus.environment());
    probe.start(KEYCHAIN_PROBE_PATH, {dir.filePath("data"), "read", "pw", "write", "pw", "x",
                                      "read", "pw", "read", "other"});
    ASSERT_TRUE(probe.waitForFinished(60'000));
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(),
              "pw absent\npw: x\nother absent\nmemory\n");
    const std::string errors = probe.readAllStandardError().toStdString();
    EXPECT_NE(errors.find(kNoKeychain + " ("), std::string::npos) << errors;
    EXPECT_EQ(errors.find(kNoKeychain), errors.rfind(kNoKeychain)) << errors;
}

class KeychainStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!keyring.failure().empty())
            GTEST_SKIP() << "no private Secret Service for this test: " << keyring.failure();
    }

    // Runs the store in its own process over the data directory `name`, with `commands`
    // (see keychain_probe.cpp); what it printed.
    std::string probe(const QString& name, const QStringList& commands) {
        return finished(*startProbe(name, commands));
    }
    // The same, returning while the probe runs.
    std::unique_ptr<QProcess> startProbe(const QString& name, const QStringList& commands) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessEnvironment(keyring.environment());
        probe->start(KEYCHAIN_PROBE_PATH, QStringList{dir.filePath(name)} + commands);
        return probe;
    }
    // What a probe printed once it ended; `out` what was taken from it before. Its errors
    // go to `errors`.
    std::string finished(QProcess& probe, const std::string& out = {},
                         std::string* errors = nullptr) {
        EXPECT_TRUE(probe.waitForFinished(60'000));
        const std::string printed = probe.readAllStandardError().toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << printed;
        EXPECT_EQ(printed.find(kNoKeychain), std::string::npos) << printed;
        if (errors != nullptr)
            *errors = printed;
        return out + probe.readAllStandardOutput().toStdString();
    }

    std::string readPassword(const QString& name) { return probe(name, {"read", "pw"}); }

    QTemporaryDir dir;
    qt_testing::PrivateSecretService keyring;
};

TEST_F(KeychainStoreTest, TheLastOfQuickChangesIsKept) {
    QStringList manyWrites;
    for (int i = 1; i <= 20; ++i)
        manyWrites << "write"
                   << "pw" << QString("p%1").arg(i);
    struct Case {
        QString name;
        QStringList changes;
        std::string kept;
    };
    const Case cases[] = {
        {"writes", manyWrites, "pw: p20\n"},
        {"removed", QStringList{"write", "pw", "a", "remove", "pw"}, "pw absent\n"},
        {"written again", QStringList{"remove", "pw", "write", "pw", "b", "write", "pw", "c"},
         "pw: c\n"},
    };
    for (const auto& c : cases) {
        // The process's own copy answers at once; what reaches the keychain is read by
        // the next process, so the changes were written through before the first one ended.
        EXPECT_EQ(probe(c.name, c.changes + QStringList{"read", "pw"}), c.kept + "keychain\n")
            << c.name.toStdString();
        EXPECT_EQ(readPassword(c.name), c.kept + "keychain\n") << c.name.toStdString();
    }
}

TEST_F(KeychainStoreTest, DataDirectoriesKeepTheirPasswordsApart) {
    probe("a", {"write", "pw", "alpha"});
    EXPECT_EQ(readPassword("b"), "pw absent\nkeychain\n");
    probe("b", {"write", "pw", "beta"});
    EXPECT_EQ(readPassword("a"), "pw: alpha\nkeychain\n");
    EXPECT_EQ(readPassword("b"), "pw: beta\nkeychain\n");
    probe("b", {"remove", "pw"});
    EXPECT_EQ(readPassword("a"), "pw: alpha\nkeychain\n");
    EXPECT_EQ(readPassword("b"), "pw absent\nkeychain\n");
    // Another way to the same directory leads to the same entry.
    EXPECT_EQ(readPassword("b/../a"), "pw: alpha\nkeychain\n");
}

TEST_F(KeychainStoreTest, ASlowKeychainIsWaitedForAndKept) {
    probe("slow", {"write", "pw", "first"});
    keyring.hold();
    const auto reader = startProbe("slow", {"read", "pw", "write", "pw", "second"});
    qt_testing::runFor(3);
    EXPECT_EQ(reader->state(), QProcess::Running) << "the read did not wait for the keyring";
    EXPECT_EQ(reader->bytesAvailable(), 0) << "answered while the keyring was held";
    keyring.resume();
    EXPECT_EQ(finished(*reader), "pw: first\nkeychain\n");
    EXPECT_EQ(readPassword("slow"), "pw: second\nkeychain\n");
}

TEST_F(KeychainStoreTest, ChangesMadeWhileAReadWaitsReachTheKeychainInOrder) {
    probe("order", {"write", "pw", "old"});
    keyring.hold();
    // The read goes first to the keychain; the changes go on behind it.
    const auto changes =
        startProbe("order", {"ask", "pw", "write", "pw", "a", "remove", "pw", "write", "pw", "b",
                             "write", "pw", "c", "ask", "other"});
    qt_testing::runFor(2);
    EXPECT_EQ(changes->state(), QProcess::Running);
    keyring.resume();
    // The answer counts the changes made before it.
    EXPECT_EQ(finished(*changes), "pw: c\nother absent\nkeychain\n");
    EXPECT_EQ(readPassword("order"), "pw: c\nkeychain\n");
}

// Held past D-Bus's time-out, the read fails and answers absent: the keychain is slow, not
// missing, so the store goes on using it, and a password written afterwards reaches it.
TEST_F(KeychainStoreTest, AReadThatTimesOutLeavesTheKeychainInUse) {
    probe("late", {"write", "pw", "first"});
    keyring.hold();
    const auto reader = startProbe("late", {"read", "pw", "write", "pw", "second"});
    std::string out;
    EXPECT_TRUE(waitForOutput(*reader, out, "pw absent\n", 60'000)) << out;
    keyring.resume();
    std::string errors;
    EXPECT_EQ(finished(*reader, out, &errors), "pw absent\nkeychain\n");
    EXPECT_NE(errors.find("the keychain did not give pw"), std::string::npos) << errors;
    EXPECT_EQ(readPassword("late"), "pw: second\nkeychain\n");
}

class KeychainJourneys : public KeychainStoreTest {
  protected:
    void run(const std::string& script) {
        const auto result =
            qt_testing::runWendleScript(dir, service, script, keyring.environment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find(kNoKeychain), std::string::npos) << result.err;
    }

    qt_testing::DemoServiceProcess service;
};

TEST_F(KeychainJourneys, ThePasswordSurvivesARelaunchOfTheApp) {
    run(qt_testing::kSignInAsDemo + "quit\n");
    // Nothing typed: the stored user name and password sign in.
    run("wait-for \"screen: ViewController\" 30\n"
        "expect \"field userNameTxtFld: demo\"\n"
        "tap \"Sign In\"\n"
        "wait-for \"screen: MainMenuViewController\" 30\n"
        "quit\n");
}

// The launch picture, drawn and moving, while the keyring is held: the script's commands are
// answered meanwhile. The first run signs in by hand once the keyring answered and turns
// automatic sign-in on; the second signs in automatically with the password stored then,
// once the held keyring answers.
TEST_F(KeychainJourneys, ASlowKeyringKeepsTheLaunchPictureUpWhileTheAppAnswers) {
    const QString pictures[] = {dir.filePath("launch-1.png"), dir.filePath("launch-2.png")};
    const std::string whileHeld = "wait 2.5\ndump\nscreenshot " + pictures[0].toStdString() +
                                  "\nwait 0.3\nscreenshot " + pictures[1].toStdString() + "\n";
    const std::string scripts[] = {
        whileHeld +
            "wait-for \"screen: ViewController\" 60\n"
            "fill userNameTxtFld \"demo\"\n"
            "fill passwordTxtFld \"demo\"\n"
            "tap \"Sign In\"\n"
            "wait-for \"screen: MainMenuViewController\" 30\n"
            "tap \"Settings\"\n"
            "wait-for \"screen: SettingsViewController\" 10\n"
            "tap \"Auto login\"\n"
            "wait-for \"switch autoLoginSwitch: on\" 10\n"
            "quit\n",
        whileHeld +
            "wait-for \"screen: MainMenuViewController\" 60\n"
            "quit\n",
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script);
        for (const auto& picture : pictures)
            QFile::remove(picture);
        keyring.hold();
        const auto wendle =
            qt_testing::startWendleScript(dir, service, script, keyring.environment());
        std::string out;
        EXPECT_TRUE(waitForOutput(*wendle, out, "screen: (none)\n")) << out;
        EXPECT_TRUE(qt_testing::runUntil([&] { return QFile::exists(pictures[1]); }, 30));
        EXPECT_EQ(wendle->state(), QProcess::Running);
        keyring.resume();
        ASSERT_TRUE(wendle->waitForFinished(120'000));
        const std::string err = wendle->readAllStandardError().toStdString();
        EXPECT_EQ(wendle->exitCode(), 0) << err;
        EXPECT_NE(err.find("The launch waits for the stored password"), std::string::npos) << err;
        EXPECT_EQ(err.find(kNoKeychain), std::string::npos) << err;
        // The launch picture is blue; its spinner turned between the two.
        const QImage first(pictures[0]), second(pictures[1]);
        auto isBlue = [](QColor color) { return color.blue() > 150 && color.red() < 100; };
        EXPECT_TRUE(isBlue(first.pixelColor(160, 100)));
        EXPECT_TRUE(isBlue(second.pixelColor(160, 100)));
        EXPECT_NE(first, second) << "the launch picture was not drawn anew";
    }
}

TEST_F(KeychainJourneys, LogoutTappedTwiceQuicklyPopsOnce) {
    run(qt_testing::kSignInAsDemo +
        "double-tap \"Logout\"\n"
        "expect \"screen: ViewController\"\n"
        "expect \"field userNameTxtFld: demo\"\n"
        "quit\n");
}

}  // namespace
