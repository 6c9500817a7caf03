// The settings file under the data directory, and where the password goes.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_delegate.h"
#include "brands/brands.h"
#include "platform/qt/qt_runtime.h"
#include "platform/qt/qt_settings_store.h"
#include "tests/qt/event_loop.h"

namespace {

using platform::qt::QtRuntime;
using platform::qt::QtSettingsStore;

// Reads the whole file as bytes. A file that cannot be opened gives empty text.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh temporary data directory. The settings path comes from
// QtRuntime::settingsFile, so the tests read and write the same file the runtime uses.
class QtSettingsTest : public ::testing::Test {
  protected:
    std::filesystem::path dataDirectory() const { return data.path().toStdString(); }
    std::filesystem::path settingsFile() const { return QtRuntime::settingsFile(dataDirectory()); }

    QTemporaryDir data;
};

// The first store writes, synchronizes and is destroyed at the end of the block. A second store
// over the same file must then read back the same values. Text 1 is the empty string and must come
// back as "", not as nullopt. Keys that were removed or never set read as nullopt, and an unset
// bool reads as false.
TEST_F(QtSettingsTest, ValuesSurviveANewStoreOverTheSameFile) {
    // Texts that INI files or QSettings treat specially must come back as they went in.
    const std::string texts[] = {
        "demo",     "",           "a, b", "@Variant(x)", "key = value; more",
        "Zürich ✓", "two\nlines", "true", " spaced "};
    {
        QtSettingsStore store(settingsFile());
        for (std::size_t i = 0; i < std::size(texts); ++i)
            store.setString("text" + std::to_string(i), texts[i]);
        store.setBool("on", true);
        store.setBool("off", false);
        store.setString("removed", "x");
        store.removeObject("removed");
        // Flushes to the file before the store goes away.
        store.synchronize();
    }
    QtSettingsStore reopened(settingsFile());
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reopened.stringForKey("text" + std::to_string(i)), texts[i]) << texts[i];
    EXPECT_TRUE(reopened.boolForKey("on"));
    EXPECT_FALSE(reopened.boolForKey("off"));
    EXPECT_FALSE(reopened.boolForKey("never set"));
    EXPECT_EQ(reopened.stringForKey("removed"), std::nullopt);
    EXPECT_EQ(reopened.stringForKey("never set"), std::nullopt);
}

// The password is saved through the session. With no session bus the keychain fails, and the
// secure store falls back to memory. After the runtime ends, the settings file holds the user name
// but no file under the data directory holds the password, the log file included.
TEST_F(QtSettingsTest, SavedPasswordStaysOutOfEveryFile) {
    const std::string password = "s3cret-Passw0rd";
    const auto logFile = dataDirectory() / "app.log";
    {
        QtRuntime runtime({.dataDirectory = dataDirectory(),
                           .logFile = logFile,
                           .keychainService = "tracker-tests",
                           .serviceURL = "http://127.0.0.1/"});
        AppDelegate delegate(wendleBrand());
        delegate.session().loggedUserName = "demo";
        delegate.session().loggedPassword = password;
        delegate.session().saveSettings();
        // The suite has no session bus: the keychain's failure reaches the store soon after.
        ASSERT_TRUE(qt_testing::runUntil([&] { return runtime.secureStore().usesMemory(); }));
        bool loaded = false;
        // Cleared first, so the value checked below can only come from loadSettings.
        delegate.session().loggedPassword.reset();
        delegate.session().loadSettings([&] { loaded = true; });
        // loadSettings answers through its callback, so the event loop runs until that has
        // happened.
        ASSERT_TRUE(qt_testing::runUntil([&] { return loaded; }));
        EXPECT_EQ(delegate.session().loggedPassword, password);
        // One warning, then the session keeps it in memory.
        delegate.session().saveSettings();
        const std::string log = fileText(logFile);
        EXPECT_NE(log.find("Warning"), std::string::npos);
        // The first and last positions of "Warning" are equal only when the log holds exactly one,
        // so the second save added none.
        EXPECT_EQ(log.find("Warning"), log.rfind("Warning"));
        // Clears the in-memory copy before the runtime ends.
        runtime.secureStore().remove("loggedPassword");
    }
    EXPECT_NE(fileText(settingsFile()).find("demo"), std::string::npos);
    // The walk is recursive and the log file lives in the data directory, so the log is checked
    // too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDirectory())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(fileText(entry.path()).find(password), std::string::npos) << entry.path();
        }
    }
}

// A directory stands where the settings file belongs. Three saves of alternating values must log
// "cannot be written" once, and the last value is still served from memory.
TEST_F(QtSettingsTest, AFileThatCannotBeWrittenIsReportedOnce) {
    // A directory where the file belongs: nothing can write it.
    std::filesystem::create_directories(settingsFile());
    const auto logFile = dataDirectory() / "app.log";
    {
        QtRuntime runtime({.dataDirectory = dataDirectory(),
                           .logFile = logFile,
                           .keychainService = "tracker-tests"});
        auto& settings = runtime.settings();
        for (const bool on : {true, false, true}) {
            settings.setBool("isAutoUpdate", on);
            settings.synchronize();
        }
        EXPECT_TRUE(settings.boolForKey("isAutoUpdate")) << "kept for the session";
    }
    const std::string log = fileText(logFile);
    const auto first = log.find("cannot be written");
    // The first report already comes from saving the installation identifier, before any save made
    // here.
    ASSERT_NE(first, std::string::npos) << "the identifier's first save already fails";
    // The first and last positions of the text are equal only when it appears once.
    EXPECT_EQ(first, log.rfind("cannot be written"));
}

// Two runtimes, one after the other, over the same data directory must report the same identifier.
// The first runtime also creates the documents directory.
TEST_F(QtSettingsTest, InstallationIdentifierIsKeptAcrossRuns) {
    std::string first;
    {
        QtRuntime runtime({.dataDirectory = dataDirectory(), .keychainService = "tracker-tests"});
        first = runtime.environment().device.identifierForVendor;
        EXPECT_TRUE(std::filesystem::is_directory(runtime.environment().documentsDirectory));
    }
    QtRuntime again({.dataDirectory = dataDirectory(), .keychainService = "tracker-tests"});
    // Checked on the identifier the first runtime made.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(again.environment().device.identifierForVendor, first);
}

}  // namespace
