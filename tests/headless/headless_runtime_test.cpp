// The headless runtime: it installs its environment for its lifetime, and a relaunch
// keeps what a real device keeps (stores, files, identifier) and drops pending work.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/headless/headless_runtime.h"

namespace platform::headless {
namespace {

// The runtime installs its services into env() for as long as it exists, with a phone-sized device
// by default. It also creates a documents directory that it removes when it is destroyed.
TEST(HeadlessRuntimeTest, InstallsItsServicesForItsLifetime) {
    std::filesystem::path documents;
    {
        HeadlessRuntime runtime;
        EXPECT_EQ(&env(), &runtime.environment());
        EXPECT_EQ(env().runLoop, &runtime.runLoop());
        EXPECT_EQ(env().network, &runtime.network());
        EXPECT_EQ(env().settings, &runtime.settings());
        EXPECT_EQ(env().secureStore, &runtime.secureStore());
        EXPECT_EQ(env().reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
        EXPECT_EQ(env().device.userInterfaceIdiom, UserInterfaceIdiom::Phone);
        EXPECT_EQ(env().device.screenWidth, 320);
        EXPECT_EQ(env().device.screenHeight, 568);
        EXPECT_EQ(env().device.systemVersion, "8.0");
        // 36 characters is the length of a hyphenated UUID in text form.
        EXPECT_EQ(env().device.identifierForVendor.size(), 36u);
        log("hello");
        // The log check is a substring match, so "hell" is found in "hello".
        EXPECT_TRUE(runtime.log().contains("hell"));
        documents = runtime.documentsDirectory();
        EXPECT_TRUE(std::filesystem::is_directory(documents));
        std::ofstream(documents / "clip.mp4") << "data";
    }
    // The directory is gone after the runtime's scope ends, even though a file was written into
    // it.
    EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST(HeadlessRuntimeTest, TabletHasAPadIdiomAndScreen) {
    HeadlessRuntime runtime(RuntimeOptions{.tablet = true});
    EXPECT_EQ(env().device.userInterfaceIdiom, UserInterfaceIdiom::Pad);
    EXPECT_EQ(env().device.screenWidth, 768);
    EXPECT_EQ(env().device.screenHeight, 1024);
}

// The clock reaches 5, and a task is scheduled for 1 s later. The relaunch drops it, so advancing
// 2 more never runs it, and the clock carries on to 7 instead of restarting. Settings, secure
// store, files and the vendor identifier all survive the relaunch.
TEST(HeadlessRuntimeTest, RelaunchKeepsStoresFilesAndIdentifierAndDropsPendingWork) {
    HeadlessRuntime runtime;
    const std::string identifier = env().device.identifierForVendor;
    runtime.settings().setString("loggedUserName", "anna");
    runtime.secureStore().write("password", "secret");
    std::ofstream(runtime.documentsDirectory() / "list.txt") << "cached";
    runtime.network().reply("list.php", {});
    runtime.advance(5);
    bool ran = false;
    env().runLoop->schedule(1, [&] { ran = true; });

    runtime.relaunch();
    runtime.advance(2);

    EXPECT_FALSE(ran);
    EXPECT_DOUBLE_EQ(runtime.runLoop().now(), 7);
    EXPECT_EQ(runtime.settings().stringForKey("loggedUserName"), "anna");
    EXPECT_EQ(runtime.secureStore().read("password"), "secret");
    EXPECT_TRUE(std::filesystem::exists(runtime.documentsDirectory() / "list.txt"));
    EXPECT_EQ(env().device.identifierForVendor, identifier);
    EXPECT_EQ(installationIdentifier(runtime.settings()), identifier);
}

// isSynchronized turns false on each write and true on synchronize. flushed() shows the state at
// the last synchronize, so the key removed afterwards is still listed there while keys() no longer
// has it.
TEST(MemorySettingsStoreTest, ShowsWhatWasWrittenAndWhatWasFlushed) {
    MemorySettingsStore store;
    store.setBool("isAutoLogin", true);
    store.setString("BBBK", "12345");
    EXPECT_FALSE(store.isSynchronized());
    EXPECT_TRUE(store.flushed().empty());
    store.synchronize();
    EXPECT_TRUE(store.isSynchronized());
    EXPECT_EQ(store.synchronizeCount(), 1);
    store.removeObject("BBBK");
    EXPECT_FALSE(store.isSynchronized());
    EXPECT_EQ(store.flushed().count("BBBK"), 1u);
    EXPECT_EQ(store.keys(), std::vector<std::string>{"isAutoLogin"});
}

// A stored string reads as a bool: "YES", "true", "1" and " 7" read true; "NO", "0" and "" read
// false. A bool set with setBool reads back as the string "1".
TEST(MemorySettingsStoreTest, ReadsValuesAcrossKinds) {
    MemorySettingsStore store;
    struct Case {
        const char* stored;
        bool asBool;
    };
    for (const Case& c : {Case{"YES", true}, Case{"true", true}, Case{"1", true}, Case{" 7", true},
                          Case{"NO", false}, Case{"0", false}, Case{"", false}}) {
        store.setString("key", c.stored);
        EXPECT_EQ(store.boolForKey("key"), c.asBool) << '"' << c.stored << '"';
    }
    EXPECT_FALSE(store.boolForKey("absent"));
    EXPECT_EQ(store.stringForKey("absent"), std::nullopt);
    store.setBool("flag", true);
    EXPECT_EQ(store.stringForKey("flag"), "1");
}

}  // namespace
}  // namespace platform::headless
