// The password's read at launch from a secure store that is slow to answer (a keychain behind
// its unlock prompt), in virtual time: the launch picture stays up until the answer comes,
// automatic sign-in waits for it, and a password typed afterwards is stored.

#include <gtest/gtest.h>

#include <memory>

#include "app/main_menu_view_controller.h"
#include "app/view_controller.h"
#include "brands/brands.h"
#include "tests/support/headless_app.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using testing_support::HeadlessApp;

// Logged only when the password read is still pending at the 2 s mark. The 1.5 s case below never
// logs it.
constexpr const char* kWaitLine = "The launch waits for the stored password";

// Timeline with an 8 s read: at 2 s the window is still absent, one read is pending and the wait
// line is logged. At 7.9 s there is still no automatic sign-in and no push call. At 8.0 the
// sign-in screen appears filled in. The request follows 0.1 s later, and the menu a second after
// that.
TEST(SlowSecureStore, TheLaunchPictureStaysUntilTheAnswerAndAutomaticSignInFollows) {
    HeadlessApp app(wendleBrand());
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
    app.runtime.settings().setBool("isAutoLogin", true);
    app.runtime.settings().setString("loggedUserName", "demo");
    app.runtime.secureStore().write("loggedPassword", "s3cret");
    app.runtime.secureStore().setReadDelay(8);
    // The delegate is built by hand and owned by the Application. raw is a non-owning pointer used
    // to watch window() while the launch is still waiting.
    auto delegate = std::make_unique<AppDelegate>(wendleBrand());
    AppDelegate* raw = delegate.get();
    platform::ui::Application application(std::move(delegate));
    application.launch();

    app.advance(2);
    EXPECT_EQ(raw->window(), nullptr) << "the launch picture stays up";
    EXPECT_EQ(app.runtime.secureStore().pendingReads(), 1);
    EXPECT_TRUE(app.runtime.log().contains(kWaitLine));
    app.advance(5.9);
    EXPECT_EQ(raw->window(), nullptr);
    EXPECT_FALSE(app.runtime.log().contains("Trying to auto login"));
    EXPECT_TRUE(app.runtime.push().calls().empty()) << "nothing of the launch ran yet";

    app.advance(0.1);
    ASSERT_NE(raw->window(), nullptr);
    auto* login = dynamic_cast<ViewController*>(raw->window()->visibleViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->userNameTxtFld->text(), "demo");
    EXPECT_EQ(login->passwordTxtFld->text(), "s3cret");
    EXPECT_TRUE(app.runtime.log().contains("Trying to auto login"));
    EXPECT_FALSE(app.runtime.push().calls().empty());
    EXPECT_TRUE(app.runtime.network().requests().empty()) << "not before 0.1 s";

    app.advance(0.1);
    const auto sent = app.runtime.network().requestsTo("verifyUsername.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].url.find("?username=demo&password=s3cret&"), std::string::npos)
        << sent[0].url;
    app.advance(1);
    EXPECT_NE(dynamic_cast<MainMenuViewController*>(raw->window()->visibleViewController()),
              nullptr);
}

// A read finishing at 1.5 s fills the session while the launch picture still shows. The window
// still appears only at 2 s, and the wait line is never logged.
TEST(SlowSecureStore, AnAnswerWithinTheTwoSecondsChangesNothing) {
    HeadlessApp app(wendleBrand());
    app.runtime.secureStore().write("loggedPassword", "s3cret");
    app.runtime.secureStore().setReadDelay(1.5);
    auto delegate = std::make_unique<AppDelegate>(wendleBrand());
    AppDelegate* raw = delegate.get();
    platform::ui::Application application(std::move(delegate));
    application.launch();

    app.advance(1.9);
    EXPECT_EQ(raw->window(), nullptr);
    EXPECT_EQ(raw->session().loggedPassword, "s3cret") << "read while the launch picture shows";
    app.advance(0.1);
    ASSERT_NE(raw->window(), nullptr);
    EXPECT_FALSE(app.runtime.log().contains(kWaitLine));
}

TEST(SlowSecureStore, APasswordTypedAfterTheSlowAnswerIsStoredForTheNextLaunch) {
    HeadlessApp app(wendleBrand());
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
    app.runtime.settings().setString("loggedUserName", "demo");
    app.runtime.secureStore().setReadDelay(6);
    // app.launch() here lets 2 virtual seconds pass. No password is stored, so the 6 s read comes
    // back empty, at 2 + 4 s.
    app.launch();  // 2 s
    EXPECT_EQ(app.visibleScreen(), nullptr);
    app.advance(4);
    auto* login = dynamic_cast<ViewController*>(app.visibleScreen());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->passwordTxtFld->text(), "");

    // The password typed after the slow read is the one stored, and the relaunch, slow again,
    // reads it back at 6 s.
    login->passwordTxtFld->userDidType("typed later");
    login->loginBtn->sendActionsForTouchUpInside();
    app.advance(1);
    ASSERT_NE(dynamic_cast<MainMenuViewController*>(app.visibleScreen()), nullptr);
    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "typed later");

    app.relaunch();  // as slow again
    EXPECT_EQ(app.visibleScreen(), nullptr);
    app.advance(4);
    login = dynamic_cast<ViewController*>(app.visibleScreen());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->passwordTxtFld->text(), "typed later");
}

// The Application and its delegate are destroyed at 3 s while the 5 s read is still pending. The
// read then finishes with no one to receive it, and the pending count drops to zero.
TEST(SlowSecureStore, AnAnswerAfterTheDelegateWentFindsNobody) {
    HeadlessApp app(wendleBrand());
    app.runtime.secureStore().write("loggedPassword", "s3cret");
    app.runtime.secureStore().setReadDelay(5);
    {
        platform::ui::Application application(std::make_unique<AppDelegate>(wendleBrand()));
        application.launch();
        app.advance(3);
    }
    app.advance(5);
    EXPECT_EQ(app.runtime.secureStore().pendingReads(), 0);
}

}  // namespace
