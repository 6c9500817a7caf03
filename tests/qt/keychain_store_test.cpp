// The secure store over the keychain. Without a session bus (this suite has none): secrets in
// memory, one warning, and no call runs the event loop. In a keychain of the test's own (a
// private D-Bus session with gnome-keyring): the last of quick changes is the one kept, each
// data directory keeps its own password, the password survives a relaunch of the app, and a
// second tap while the password is being written is not handled inside the first.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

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
        EXPECT_EQ(store.read("pw"), "y");
        EXPECT_EQ(store.read("never written"), std::nullopt);  // asks the keychain, which fails
        EXPECT_FALSE(eventHandled) << "a store call ran the event loop";

        EXPECT_TRUE(store.usesMemory());
        ASSERT_TRUE(qt_testing::runUntil([&] { return eventHandled; }));
        store.write("pw", "z");
        EXPECT_EQ(store.read("pw"), "z");
        const std::string lines = fileText(log);
        EXPECT_NE(lines.find(kNoKeychain + " (Could not connect"), std::string::npos) << lines;
        EXPECT_EQ(lines.find(kNoKeychain), lines.rfind(kNoKeychain)) << lines;
    }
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
        QProcess probe;
        probe.setProcessEnvironment(keyring.environment());
        probe.start(KEYCHAIN_PROBE_PATH, QStringList{dir.filePath(name)} + commands);
        EXPECT_TRUE(probe.waitForFinished(60'000));
        const std::string errors = probe.readAllStandardError().toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << errors;
        EXPECT_EQ(errors.find(kNoKeychain), std::string::npos) << errors;
        return probe.readAllStandardOutput().toStdString();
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

TEST_F(KeychainJourneys, LogoutTappedTwiceQuicklyPopsOnce) {
    run(qt_testing::kSignInAsDemo +
        "double-tap \"Logout\"\n"
        "expect \"screen: ViewController\"\n"
        "expect \"field userNameTxtFld: demo\"\n"
        "quit\n");
}

}  // namespace
