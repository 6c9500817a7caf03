// Signing in, the main menu and signing out, on the headless runtime.

#include <gtest/gtest.h>

#include "app/main_menu_view_controller.h"
#include "app/new_account_view_controller.h"
#include "app/view_controller.h"
#include "brands/brands.h"
#include "platform/ui/table_view.h"
#include "tests/support/headless_app.h"

namespace {

using platform::NetworkStatus;
using Reply = platform::headless::ScriptedNetwork::Reply;
using testing_support::HeadlessApp;

// Helpers that seed stored state, reach the sign-in screen, and read its alerts and notices.
class SignInTest : public ::testing::Test {
  protected:
    // Settings and the secure store are written before launch, because the launch reads them. A
    // nullopt leaves the key absent, which the automatic sign-in cases treat differently from an
    // empty string.
    void launchWith(bool autoLogin, std::optional<std::string> user,
                    std::optional<std::string> password) {
        app.runtime.settings().setBool("isAutoLogin", autoLogin);
        if (user)
            app.runtime.settings().setString("loggedUserName", *user);
        if (password)
            app.runtime.secureStore().write("loggedPassword", *password);
        app.launch();
    }
    // The sign-in screen is the delegate's root controller, so this reaches it even while another
    // screen is on top.
    ViewController& login() {
        return *dynamic_cast<ViewController*>(app.delegate().viewController());
    }
    template <class Screen>
    Screen* visible() {
        // Returns null whenever the top screen is of another type.
        return dynamic_cast<Screen*>(app.visibleScreen());
    }
    platform::ui::AlertView* alert() { return app.window().visibleAlert(); }
    // Gathers the label of each ProgressHUD on the sign-in view. Input checks report through these
    // notices, and they are gone again after 3 virtual seconds.
    std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (const auto& view : login().view().subviews())
            if (auto* hud = dynamic_cast<platform::ui::ProgressHUD*>(view.get()))
                texts.push_back(hud->labelText());
        return texts;
    }
    void signInByHand(const std::string& user, const std::string& password) {
        login().userNameTxtFld->userDidType(user);
        login().passwordTxtFld->userDidType(password);
        login().loginBtn->sendActionsForTouchUpInside();
    }

    HeadlessApp app{wendleBrand()};
};

TEST_F(SignInTest, ASuccessStoresTheCredentialsAndOpensTheMenu) {
    app.runtime.network().reply("verifyUsername.php",
                                Reply{.body = "<r><status>success</status></r>"});
    launchWith(false, std::nullopt, std::nullopt);
    // The device token is set on the session before the tap, so it is what the request carries.
    app.delegate().session().dToken = "abc123";
    signInByHand("demo", "p&ss word+1");
    app.advance(1);

    const auto sent = app.runtime.network().requestsTo("verifyUsername.php");
    ASSERT_EQ(sent.size(), 1u);
    // The password is percent-encoded the same way as in registration, and the device id comes
    // from the runtime's environment.
    EXPECT_EQ(sent[0].url,
              "http://service.wendle.example/verifyUsername.php?username=demo&"
              "password=p%26ss%20word%2B1&token=abc123&deviceid=" +
                  app.runtime.environment().device.identifierForVendor);
    EXPECT_TRUE(
        app.runtime.log().contains("loginUrl=http://service.wendle.example/"
                                   "verifyUsername.php?username=demo&password=*****&"));
    EXPECT_FALSE(app.runtime.log().contains("p%26ss"));

    auto* menu = visible<MainMenuViewController>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Menu");
    EXPECT_TRUE(menu->navigationItem().hidesBackButton());
    // The user name was flushed to settings exactly once, while the plain password goes only to
    // the secure store.
    EXPECT_EQ(app.runtime.settings().flushed().count("loggedUserName"), 1u);
    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "p&ss word+1");
}

// The lowercase word success anywhere in the body signs in, even after an error element. "Success"
// with a capital letter does not. Only an error-only body shows the fixed error message, not the
// body itself. The last body neither signs in nor shows an alert.
TEST_F(SignInTest, TheAnswerDecidesByItsStatusWords) {
    const struct {
        const char* body;
        bool signedIn;
        bool errorAlert;
    } cases[] = {
        {"<r>success</r>", true, false}, {"<r>error</r><r>success</r>", true, false},
        {"<r>error</r>", false, true},   {"<r>Success</r>", false, false},
        {"success \xFF", false, false},
    };
    for (const auto& c : cases) {
        HeadlessApp run(wendleBrand());
        run.runtime.network().reply("verifyUsername.php", Reply{.body = c.body});
        run.launch();
        auto& screen = *dynamic_cast<ViewController*>(run.delegate().viewController());
        screen.userNameTxtFld->userDidType("demo");
        screen.passwordTxtFld->userDidType("demo");
        screen.loginBtn->sendActionsForTouchUpInside();
        run.advance(1);
        EXPECT_EQ(dynamic_cast<MainMenuViewController*>(run.visibleScreen()) != nullptr, c.signedIn)
            << c.body;
        auto* shown = run.window().visibleAlert();
        EXPECT_EQ(shown != nullptr, c.errorAlert) << c.body;
        if (shown) {
            EXPECT_EQ(shown->title(), "Error");
            EXPECT_EQ(shown->message(), "No account available with given details");
        }
        // The session holds a user name exactly when the sign-in went through.
        EXPECT_EQ(run.delegate().session().loggedUserName.has_value(), c.signedIn) << c.body;
    }
}

// The reply takes 1 s, and the entries are retyped at 0.5 s. Session, settings and the secure
// store all end with the values that were sent, not the retyped ones.
TEST_F(SignInTest, TheSentCredentialsAreStoredNotFieldsEditedWhileTheAnswerTravels) {
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success", .delay = 1});
    launchWith(false, std::nullopt, std::nullopt);
    signInByHand("demo", "demo");
    app.advance(0.5);
    login().userNameTxtFld->userDidType("other");
    login().passwordTxtFld->userDidType("secret");
    app.advance(1);
    ASSERT_NE(visible<MainMenuViewController>(), nullptr);
    EXPECT_EQ(app.delegate().session().loggedUserName, "demo");
    EXPECT_EQ(app.delegate().session().loggedPassword, "demo");
    EXPECT_EQ(app.runtime.settings().stringForKey("loggedUserName"), "demo");
    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "demo");
}

// Opening registration while the answer is still travelling means the answer, arriving at 1 s,
// changes neither the screen nor the session.
TEST_F(SignInTest, OpeningRegistrationMakesThePendingAnswerBeIgnored) {
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success", .delay = 1});
    launchWith(false, std::nullopt, std::nullopt);
    signInByHand("demo", "demo");
    login().createAccountBtn->sendActionsForTouchUpInside();
    ASSERT_NE(visible<NewAccountViewController>(), nullptr);
    app.advance(2);
    EXPECT_NE(visible<NewAccountViewController>(), nullptr);
    EXPECT_FALSE(app.delegate().session().loggedUserName.has_value());
}

// The checks run in this order: user name, then password, then reachability. Each earlier failure
// stops the later checks. The create-account button makes the same reachability check and stays on
// the sign-in screen.
TEST_F(SignInTest, InputChecksAndTheInternetTest) {
    launchWith(false, std::nullopt, std::nullopt);
    login().loginBtn->sendActionsForTouchUpInside();
    EXPECT_EQ(notices(), std::vector<std::string>{"Please enter a valid username!"});
    // Waiting 3 s lets the first notice vanish, so each check sees only its own notice.
    app.advance(3);
    login().userNameTxtFld->userDidType("demo");
    login().loginBtn->sendActionsForTouchUpInside();
    EXPECT_EQ(notices(), std::vector<std::string>{"Please enter a valid password!"});
    app.advance(3);
    EXPECT_TRUE(notices().empty());

    app.runtime.reachability().setStatus(NetworkStatus::NotReachable);
    login().passwordTxtFld->userDidType("demo");
    login().loginBtn->sendActionsForTouchUpInside();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Connection Alert");
    EXPECT_EQ(alert()->message(), "Please check internet connection");
    // Dismissing with button 0 clears the alert, so the next assertion sees a new one.
    alert()->dismissWithClickedButtonIndex(0);

    login().createAccountBtn->sendActionsForTouchUpInside();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Connection Alert");
    EXPECT_NE(visible<ViewController>(), nullptr) << "the registration screen is not opened";
    EXPECT_TRUE(app.runtime.network().requests().empty());
}

// Return in the user-name field moves the keyboard on to the password field. Return in the
// password field only closes the keyboard and sends nothing.
TEST_F(SignInTest, TheReturnKeyMovesOnButNeverSignsIn) {
    launchWith(false, std::nullopt, std::nullopt);
    login().userNameTxtFld->userDidType("demo");
    login().userNameTxtFld->userDidPressReturn();
    EXPECT_TRUE(login().passwordTxtFld->isFirstResponder());
    login().passwordTxtFld->userDidType("demo");
    login().passwordTxtFld->userDidPressReturn();
    EXPECT_FALSE(login().passwordTxtFld->isFirstResponder());
    app.advance(1);
    EXPECT_TRUE(app.runtime.network().requests().empty());
}

// Automatic sign-in sends a request only when the flag is on, a non-empty name is stored and the
// network is reachable. Without a network it shows the connection alert instead. The log line
// appears whenever the flag is on, even with no name. Nothing is sent before 0.1 s.
TEST_F(SignInTest, AutomaticSignIn) {
    const struct {
        bool autoLogin;
        std::optional<std::string> user;
        NetworkStatus network;
        bool request;
        bool connectionAlert;
    } cases[] = {
        {true, "demo", NetworkStatus::ReachableViaWiFi, true, false},
        {true, "", NetworkStatus::ReachableViaWiFi, false, false},
        {true, std::nullopt, NetworkStatus::ReachableViaWiFi, false, false},
        {false, "demo", NetworkStatus::ReachableViaWiFi, false, false},
        {true, "demo", NetworkStatus::NotReachable, false, true},
    };
    for (const auto& c : cases) {
        HeadlessApp run(wendleBrand());
        run.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
        run.runtime.reachability().setStatus(c.network);
        run.runtime.settings().setBool("isAutoLogin", c.autoLogin);
        if (c.user)
            run.runtime.settings().setString("loggedUserName", *c.user);
        run.runtime.secureStore().write("loggedPassword", "demo");
        run.launch();
        run.advance(0.05);
        EXPECT_TRUE(run.runtime.network().requests().empty()) << "not before 0.1 s";
        run.advance(1);
        // The menu's own clip-list fetch follows a sign-in; only the sign-in counts here.
        EXPECT_EQ(run.runtime.network().requestsTo("verifyUsername.php").size(),
                  c.request ? 1u : 0u)
            << c.user.value_or("(absent)");
        EXPECT_EQ(run.window().visibleAlert() != nullptr, c.connectionAlert);
        EXPECT_EQ(run.runtime.log().contains("Trying to auto login"), c.autoLogin);
    }
}

TEST_F(SignInTest, AutomaticSignInDoesNothingOnceAnotherScreenIsOnTop) {
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
    launchWith(true, "demo", "demo");
    // The user opens the registration screen within the 0.1 s.
    login().createAccountBtn->sendActionsForTouchUpInside();
    app.advance(1);
    EXPECT_TRUE(app.runtime.network().requestsTo("verifyUsername.php").empty());
}

// Logout keeps the name in its field, empties the password in both the field and the secure store,
// and starts no new automatic sign-in. On relaunch the flag is still on, but the empty password
// stops the sign-in at the password check.
TEST_F(SignInTest, LogoutKeepsTheNameEmptiesThePasswordAndDoesNotSignInAgain) {
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
    launchWith(true, "demo", "demo");
    app.advance(1);
    auto* menu = visible<MainMenuViewController>();
    ASSERT_NE(menu, nullptr);

    // Section 0, row 8 is the ninth row, "Logout".
    menu->mainMenuTBVw->userDidTapRow({0, 8});
    app.advance(1);
    ASSERT_EQ(app.visibleScreen(), &login());
    EXPECT_EQ(login().userNameTxtFld->text(), "demo");
    EXPECT_EQ(login().passwordTxtFld->text(), "");
    EXPECT_EQ(app.runtime.secureStore().read("loggedPassword"), "");
    app.advance(5);
    EXPECT_EQ(app.runtime.network().requestsTo("verifyUsername.php").size(), 1u)
        << "no second automatic sign-in";

    // The next launch with automatic sign-in on asks for the password instead.
    app.relaunch();
    app.advance(1);
    EXPECT_EQ(notices(), std::vector<std::string>{"Please enter a valid password!"});
}

// The menu has nine rows of height 50, each a subtitle cell with a disclosure indicator under one
// reuse identifier. Each row is scrolled to before its cell is asked for.
TEST_F(SignInTest, MenuRowsCellsAndDeselection) {
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "success"});
    launchWith(true, "demo", "demo");
    app.advance(1);
    auto* menu = visible<MainMenuViewController>();
    ASSERT_NE(menu, nullptr);
    auto& table = *menu->mainMenuTBVw;
    ASSERT_EQ(table.numberOfRowsInSection(0), 9);
    const char* titles[] = {"List of Devices",
                            "Alerts",
                            "Videos",
                            "Settings",
                            "Record Video",
                            "Videos Mux",
                            "Stream over Sockets",
                            "Stream over HTTP",
                            "Logout"};
    for (int row = 0; row < 9; ++row) {
        table.scrollToRowAtIndexPath({0, row});
        auto* cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel().text(), titles[row]);
        EXPECT_EQ(cell->reuseIdentifier(), "CellIdentifier");
        EXPECT_EQ(cell->style(), platform::ui::TableViewCellStyle::Subtitle);
        EXPECT_EQ(cell->accessoryType(), platform::ui::AccessoryType::DisclosureIndicator);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, row}).height, 50);
    }
    // Row 3 is "Settings": tapping it clears the selection and pushes the settings screen.
    table.userDidTapRow({0, 3});
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
    EXPECT_EQ(app.visibleScreen()->screenName(), "SettingsViewController");
}

}  // namespace
