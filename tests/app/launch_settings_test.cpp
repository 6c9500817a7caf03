// Launch, the settings record and the session values, on the headless runtime.

#include <gtest/gtest.h>

#include "app/view_controller.h"
#include "brands/brands.h"
#include "tests/support/headless_app.h"

namespace {

using platform::headless::RecordingPushService;
using testing_support::HeadlessApp;

// The delegate is built and launched by hand instead of through app.launch(), so the test itself
// steps the clock across the launch wait; app is still what advances time and records the network
// requests.
TEST(Launch, FirstLaunchWithAnEmptyStoreShowsAnEmptyLoginScreenAfterTheWait) {
    HeadlessApp app(wendleBrand());
    auto delegate = std::make_unique<AppDelegate>(wendleBrand());
    AppDelegate* raw = delegate.get();
    platform::ui::Application application(std::move(delegate));
    application.launch();

    // The launch wait ends between 1.9 s and 2.0 s: at 1.9 s no window exists yet, and the next
    // 0.1 s, reaching 2.0 s, brings it up.
    app.advance(1.9);
    EXPECT_EQ(raw->window(), nullptr) << "nothing happens before the launch wait ends";

    app.advance(0.1);
    ASSERT_NE(raw->window(), nullptr);
    auto* login = dynamic_cast<ViewController*>(raw->window()->visibleViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->nibName(), "ViewController_iPhone");
    EXPECT_EQ(login->title(), "wendle login");
    EXPECT_EQ(login->userNameTxtFld->text(), "");
    EXPECT_EQ(login->passwordTxtFld->text(), "");
    // An empty store leaves all five session switches false.
    EXPECT_FALSE(raw->session().isAutoUpdate || raw->session().isPushNotif ||
                 raw->session().isAutoLogin || raw->session().isAlertsFirstUpdate ||
                 raw->session().autoLogin);
    // The stored optionals start with no value, not with empty text.
    EXPECT_FALSE(raw->session().loggedUserName || raw->session().loggedPassword ||
                 raw->session().BBBK);
    // With no BBBK the default device ID shows as N/A, and the push token starts as empty text.
    EXPECT_EQ(raw->session().getDefautDeviceID(), "N/A");
    EXPECT_EQ(raw->session().dToken, "");
    EXPECT_FALSE(raw->session().pullforRefresh);

    // Ten more seconds on the login screen send no request, so no fetch is tied to launch itself.
    app.advance(10);
    EXPECT_TRUE(app.runtime.network().requests().empty()) << "nothing is fetched at launch";
}

// The tablet option alone switches the login resource to the tablet nib name; launch() here
// already returns with the login screen visible.
TEST(Launch, ATabletGetsTheTabletLoginResource) {
    HeadlessApp app(wendleBrand(), {.tablet = true});
    app.launch();
    EXPECT_EQ(app.visibleScreen()->nibName(), "ViewController_iPad");
}

// A remote-notification payload in the launch options is ignored: after the wait the login screen
// is on top and no alert is shown.
TEST(Launch, ThePushPayloadInTheOptionsChangesNothing) {
    HeadlessApp app(wendleBrand());
    auto delegate = std::make_unique<AppDelegate>(wendleBrand());
    AppDelegate* raw = delegate.get();
    platform::ui::Application application(std::move(delegate));
    application.launch({{"remoteNotification", "{\"aps\":{\"alert\":\"Hi\"}}"}});
    app.advance(2);
    EXPECT_NE(dynamic_cast<ViewController*>(raw->window()->visibleViewController()), nullptr);
    EXPECT_EQ(raw->window()->visibleAlert(), nullptr);
}

// Values put in the settings and the secure store before launch reach both the login fields and
// the session; a nine-character BBBK is shown as it is.
TEST(Settings, StoredValuesAreLoadedBeforeTheLoginScreenShows) {
    HeadlessApp app(wendleBrand());
    app.runtime.settings().setString("loggedUserName", "demo");
    app.runtime.secureStore().write("loggedPassword", "s3cret");
    app.runtime.settings().setBool("isAutoUpdate", true);
    app.runtime.settings().setString("BBBK", "SN0000042");
    app.launch();

    auto* login = dynamic_cast<ViewController*>(app.visibleScreen());
    EXPECT_EQ(login->userNameTxtFld->text(), "demo");
    EXPECT_EQ(login->passwordTxtFld->text(), "s3cret");
    EXPECT_TRUE(app.delegate().session().isAutoUpdate);
    EXPECT_EQ(app.delegate().session().getDefautDeviceID(), "SN0000042");
}

// The device ID is shown only when BBBK holds at least six characters, counted as characters, not
// bytes: "Cafés" has five characters but six UTF-8 bytes and still shows N/A, while "Caféss", with
// six characters, is shown.
TEST(Settings, DefaultDeviceNeedsSixCharacters) {
    HeadlessApp app(wendleBrand());
    app.launch();
    const struct {
        std::optional<std::string> bbbk;
        const char* shown;
    } cases[] = {
        {std::nullopt, "N/A"},
        {"", "N/A"},
        {"12345", "N/A"},
        {"123456", "123456"},
        {"SN-000000042", "SN-000000042"},
        {"Cafés", "N/A"},
        {"Caféss", "Caféss"},
    };
    for (const auto& c : cases) {
        // BBBK is set straight on the session, so only the display rule is tested here, not
        // loading.
        app.delegate().session().BBBK = c.bbbk;
        EXPECT_EQ(app.delegate().session().getDefautDeviceID(), c.shown)
            << c.bbbk.value_or("(absent)");
    }
}

// setBBBKID writes and flushes in one call: the flushed map already holds the value and the store
// reports itself synchronized without a separate save.
TEST(Settings, SetBBBKIDIsSavedAndFlushedAtOnce) {
    HeadlessApp app(wendleBrand());
    app.launch();
    app.delegate().session().setBBBKID("12345");  // shown as N/A, stored all the same
    const auto& flushed = app.runtime.settings().flushed();
    ASSERT_TRUE(flushed.count("BBBK"));
    EXPECT_EQ(std::get<std::string>(flushed.at("BBBK")), "12345");
    EXPECT_TRUE(app.runtime.settings().isSynchronized());

    // After a relaunch the five-character value comes back unchanged but still shows as N/A, so
    // the length rule limits display only, not storage.
    app.relaunch();
    EXPECT_EQ(app.delegate().session().BBBK, "12345");
    EXPECT_EQ(app.delegate().session().getDefautDeviceID(), "N/A");
}

// saveSettings covers the five switches, the user name, the password and BBBK; the password holds
// &, a space and + to show that it comes back unaltered.
TEST(Settings, SaveWritesAllEightAndSurvivesARelaunch) {
    HeadlessApp app(wendleBrand());
    app.launch();
    auto& d = app.delegate().session();
    d.isAutoUpdate = true;
    d.isPushNotif = true;
    d.isAutoLogin = true;
    d.isAlertsFirstUpdate = true;
    d.autoLogin = true;
    d.loggedUserName = "demo";
    d.loggedPassword = "p&ss word+1";
    d.BBBK = "SN0000042";
    d.saveSettings();
    EXPECT_TRUE(app.runtime.settings().isSynchronized());

    app.relaunch();
    auto& e = app.delegate().session();
    EXPECT_TRUE(e.isAutoUpdate && e.isPushNotif && e.isAutoLogin && e.isAlertsFirstUpdate &&
                e.autoLogin);
    EXPECT_EQ(e.loggedUserName, "demo");
    EXPECT_EQ(e.loggedPassword, "p&ss word+1");
    EXPECT_EQ(e.BBBK, "SN0000042");
    EXPECT_EQ(e.dToken, "") << "session values start fresh";
}

// Resetting an optional and saving removes its key instead of writing an empty value, and the
// relaunched session finds it absent.
TEST(Settings, AnAbsentUserNameRemovesItsKeyAcrossARelaunch) {
    HeadlessApp app(wendleBrand());
    app.runtime.settings().setString("loggedUserName", "demo");
    app.launch();
    app.delegate().session().loggedUserName.reset();
    app.delegate().session().saveSettings();
    EXPECT_FALSE(app.runtime.settings().flushed().count("loggedUserName"));

    app.relaunch();
    EXPECT_FALSE(app.delegate().session().loggedUserName.has_value());
}

// The password goes only to the secure store: no settings key is named after it and no text value
// in the settings contains it.
TEST(Settings, ThePasswordLivesOnlyInTheSecureStore) {
    HeadlessApp app(wendleBrand());
    app.launch();
    app.delegate().session().loggedUserName = "demo";
    app.delegate().session().loggedPassword = "hunter2";
    app.delegate().session().saveSettings();

    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "hunter2");
    for (const auto& [key, value] : app.runtime.settings().values()) {
        EXPECT_NE(key, "loggedPassword");
        if (const auto* text = std::get_if<std::string>(&value)) {
            EXPECT_EQ(text->find("hunter2"), std::string::npos) << key;
        }
    }

    // A log-out empties the password; the empty text is what is stored.
    app.delegate().session().loggedPassword = "";
    app.delegate().session().saveSettings();
    // After the relaunch the password reads as empty text rather than absent, while the user name
    // saved before it is untouched.
    app.relaunch();
    EXPECT_EQ(app.delegate().session().loggedPassword, "");
    EXPECT_EQ(app.delegate().session().loggedUserName, "demo");
}

// Registration depends on the brand and the system version only; the settings switch is off in
// every case and registration still runs.
TEST(PushRegistration, FollowsTheBrandAndTheSystemVersionNotTheSwitch) {
    using Call = RecordingPushService::Call;
    const Call settings{"registerUserNotificationSettings", 7};
    const Call remote{"registerForRemoteNotifications", 0};
    const Call legacy{"registerForRemoteNotificationTypes", 7};
    const struct {
        bool wendle;
        const char* systemVersion;
        std::vector<Call> calls;
        const char* logLine;  // nullptr: no "Notifications types" line
    } cases[] = {
        {true, "8.0", {settings, remote}, "Notifications types: Yes"},
        {true, "10.3.1", {settings, remote}, "Notifications types: Yes"},
        {true, "7.1", {legacy}, "Notifications types: 7"},
        {false, "8.0", {legacy}, nullptr},
    };
    // Versions are compared as numbers, not as text: "10.3.1" sorts below "8.0" as a string yet
    // takes the same two-call path as 8.0, while 7.1 falls back to the legacy call; the other
    // brand takes the legacy call even on 8.0 and logs no types line.
    for (const auto& c : cases) {
        HeadlessApp app(c.wendle ? wendleBrand() : tessaroBrand());
        app.runtime.environment().device.systemVersion = c.systemVersion;
        app.runtime.push().setRegistered(true);
        app.runtime.push().setEnabledTypes(7);
        app.runtime.settings().setBool("isPushNotif", false);
        app.launch();
        EXPECT_EQ(app.runtime.push().calls(), c.calls) << c.systemVersion;
        if (c.logLine) {
            EXPECT_TRUE(app.runtime.log().contains(c.logLine)) << c.systemVersion;
        } else {
            EXPECT_FALSE(app.runtime.log().contains("Notifications types"));
        }
    }
}

// The delegate leaves the completion handler with the download session; taking it hands it over
// once and a second take finds nothing, so the handler runs exactly once.
TEST(BackgroundTransfers, TheCompletionCallIsTakenOnce) {
    HeadlessApp app(wendleBrand());
    app.launch();
    int calls = 0;
    app.delegate().applicationHandleEventsForBackgroundURLSession("session", [&] { ++calls; });
    EXPECT_TRUE(app.runtime.log().contains("applicationHandleEventsForBackgroundURLSession"));
    auto handler =
        app.runtime.environment().downloadSession->takeBackgroundSessionCompletionHandler();
    ASSERT_TRUE(handler);
    handler();
    EXPECT_FALSE(
        app.runtime.environment().downloadSession->takeBackgroundSessionCompletionHandler());
    EXPECT_EQ(calls, 1);
}

}  // namespace
