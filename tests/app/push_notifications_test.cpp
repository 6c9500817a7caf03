// The push token and incoming notifications, on the headless runtime, with the "Push
// Notifications" switch on unless a test turns it off.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/main_menu_view_controller.h"
#include "app/view_controller.h"
#include "brands/brands.h"
#include "platform/headless/scripted_network.h"
#include "platform/push.h"
#include "platform/ui/progress_hud.h"
#include "tests/support/headless_app.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using platform::ui::ProgressHUD;
using testing_support::HeadlessApp;

// The switch is set before launch so the session starts with it on; a test that needs it off
// changes it and relaunches.
class PushTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.runtime.settings().setBool("isPushNotif", true);
        app.launch();
    }

    // Looks only at the screen's direct subviews and keeps just the progress HUDs flagged as
    // notices, so other HUDs are not counted.
    std::vector<const ProgressHUD*> notices(platform::ui::ViewController& screen) {
        std::vector<const ProgressHUD*> found;
        for (const auto& view : screen.view().subviews())
            if (auto* hud = dynamic_cast<const ProgressHUD*>(view.get()); hud && hud->isNotice())
                found.push_back(hud);
        return found;
    }
    std::vector<std::string> noticeTexts(platform::ui::ViewController& screen) {
        std::vector<std::string> texts;
        for (const auto* hud : notices(screen))
            texts.push_back(hud->labelText());
        return texts;
    }

    HeadlessApp app{wendleBrand()};
};

// The token text loses its angle brackets and spaces, nested brackets included, and "<>" gives
// empty digits; each delivery logs the digits as its last line.
TEST_F(PushTest, TheTokenTextBecomesTheDigitsAloneAndRequestsCarryIt) {
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {
        {"<0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9 00112233 44556677 8899aabb ccddeeff>",
         "0a1b2c3d4e5f60718293a4b5c6d7e8f900112233445566778899aabbccddeeff"},
        {"<deadbeef>", "deadbeef"},
        {"<<0a0b 0c0d>>", "0a0b0c0d"},
        {"<>", ""},
    };
    for (const auto& c : cases) {
        app.runtime.log().clear();
        app.runtime.push().deliverToken(c.text);
        EXPECT_EQ(app.delegate().session().dToken, c.digits) << c.text;
        ASSERT_FALSE(app.runtime.log().lines().empty());
        EXPECT_EQ(app.runtime.log().lines().back(), std::string("Push tOken---") + c.digits);
    }

    // This later token replaces the one left by the last table case, and it is the one the login
    // request must carry.
    app.runtime.push().deliverToken("<0a1b2c3d 4e5f6071>");
    // A non-success login reply is enough here: only the request that was sent is checked.
    app.runtime.network().reply("verifyUsername.php", Reply{.body = "<r><status>x</status></r>"});
    auto& login = *dynamic_cast<ViewController*>(app.delegate().viewController());
    login.userNameTxtFld->userDidType("demo");
    login.passwordTxtFld->userDidType("secret");
    login.loginBtn->sendActionsForTouchUpInside();
    app.advance(1);
    const auto sent = app.runtime.network().requestsTo("verifyUsername.php");
    ASSERT_EQ(sent.size(), 1u);
    // The token sits between other query parameters, hence the & on both sides of the match.
    EXPECT_NE(sent[0].url.find("&token=0a1b2c3d4e5f6071&"), std::string::npos) << sent[0].url;
}

// A failure after a good token clears it rather than keeping the old digits, logs the error text,
// and shows the user nothing.
TEST_F(PushTest, AFailedRegistrationEmptiesTheTokenAndIsLogged) {
    app.runtime.push().deliverToken("<0a1b2c3d>");
    app.runtime.push().failRegistration("no push gateway");
    EXPECT_EQ(app.delegate().session().dToken, "");
    EXPECT_TRUE(app.runtime.log().contains("failed to get token, error: no push gateway"));
    EXPECT_EQ(app.window().visibleAlert(), nullptr) << "nothing is shown to the user";
}

// A notice appears only when aps.alert is a string or an object whose body is a string; a number,
// an array, a missing or non-text body, a non-object aps, an alert outside aps, a non-object root,
// cut-off JSON and empty text all show nothing.
TEST_F(PushTest, OnlyAnAlertTextOrBodyIsShown) {
    const struct {
        const char* payload;
        std::optional<std::string> shown;
    } cases[] = {
        {R"({"aps":{"alert":"Speeding (high): Van 1"}})", "Speeding (high): Van 1"},
        {R"({"aps":{"alert":{"body":"Door open","title":"T"},"badge":3}})", "Door open"},
        {R"({"aps":{"alert":42}})", std::nullopt},
        {R"({"aps":{"alert":["a"]}})", std::nullopt},
        {R"({"aps":{"alert":{"title":"no body"}}})", std::nullopt},
        {R"({"aps":{"alert":{"body":7}}})", std::nullopt},
        {R"({"aps":{"badge":1}})", std::nullopt},
        {R"({"aps":"alert"})", std::nullopt},
        {R"({"alert":"outside aps"})", std::nullopt},
        {R"(["aps"])", std::nullopt},
        {R"({"aps":{"alert":"cut)", std::nullopt},
        {"", std::nullopt},
    };
    auto& login = *app.delegate().viewController();
    for (const auto& c : cases) {
        const auto linesBefore = app.runtime.log().lines().size();
        app.runtime.push().deliverPayload(c.payload);
        EXPECT_EQ(noticeTexts(login),
                  c.shown ? std::vector<std::string>{*c.shown} : std::vector<std::string>{})
            << c.payload;
        // No payload, shown or not, adds a log line.
        EXPECT_EQ(app.runtime.log().lines().size(), linesBefore) << "no log line: " << c.payload;
        // 3.5 s outlasts the notice, which is gone between 2.9 s and 3.1 s, so each case starts
        // with no notice left over from the one before.
        app.advance(3.5);
        EXPECT_TRUE(notices(login).empty()) << c.payload;
    }
}

// The notice goes on the screen on top, here the menu after a successful login, not on the login
// screen beneath it.
TEST_F(PushTest, TheNoticeShowsOverTheScreenOnTopForThreeSeconds) {
    app.runtime.network().reply("verifyUsername.php",
                                Reply{.body = "<r><status>success</status></r>"});
    auto& login = *dynamic_cast<ViewController*>(app.delegate().viewController());
    login.userNameTxtFld->userDidType("demo");
    login.passwordTxtFld->userDidType("secret");
    login.loginBtn->sendActionsForTouchUpInside();
    app.advance(1);
    auto* menu = dynamic_cast<MainMenuViewController*>(app.visibleScreen());
    ASSERT_NE(menu, nullptr);

    app.runtime.push().deliverPayload(R"({"aps":{"alert":"Geofence (low): Car 2"}})");
    const auto shown = notices(*menu);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->labelText(), "Geofence (low): Car 2");
    EXPECT_EQ(shown[0]->margin(), 10);
    EXPECT_EQ(shown[0]->yOffset(), 150);
    EXPECT_TRUE(notices(login).empty());

    // Still up at 2.9 s and gone by 3.1 s, so the notice lasts about three seconds.
    app.advance(2.9);
    EXPECT_EQ(notices(*menu).size(), 1u);
    app.advance(0.2);
    EXPECT_TRUE(notices(*menu).empty());
}

// Off, the switch silences payloads only: the registration runs at launch and requests
// carry the token. The desktop's notification asks the app the same question.
TEST_F(PushTest, WithTheSwitchOffAPayloadShowsNothingButTheTokenStillCounts) {
    // Off at launch, the session switch is false, yet the push service still receives registration
    // calls.
    app.runtime.settings().setBool("isPushNotif", false);
    app.runtime.push().clearCalls();
    app.relaunch();
    EXPECT_FALSE(app.delegate().session().isPushNotif);
    EXPECT_FALSE(app.runtime.push().calls().empty()) << "registered at launch all the same";

    app.runtime.push().deliverToken("<0a1b2c3d 4e5f6071>");
    EXPECT_EQ(app.delegate().session().dToken, "0a1b2c3d4e5f6071");
    auto& login = *app.delegate().viewController();
    const char* payload = R"({"aps":{"alert":"Speeding (high): Van 1"}})";
    app.runtime.push().deliverPayload(payload);
    EXPECT_TRUE(notices(login).empty());
    // The desktop query reads the same session switch, so turning it on directly flips the answer
    // and lets the next payload show.
    EXPECT_FALSE(platform::runningApplicationShowsRemoteNotifications());

    app.delegate().session().isPushNotif = true;  // the settings screen's switch turned on
    EXPECT_TRUE(platform::runningApplicationShowsRemoteNotifications());
    app.runtime.push().deliverPayload(payload);
    EXPECT_EQ(noticeTexts(login), std::vector<std::string>{"Speeding (high): Van 1"});

    app.runtime.network().reply("verifyUsername.php", Reply{.body = "<r><status>x</status></r>"});
    login.userNameTxtFld->userDidType("demo");
    login.passwordTxtFld->userDidType("secret");
    login.loginBtn->sendActionsForTouchUpInside();
    app.advance(1);
    const auto sent = app.runtime.network().requestsTo("verifyUsername.php");
    ASSERT_EQ(sent.size(), 1u);
    // The token delivered while the switch was off is still sent with the login request.
    EXPECT_NE(sent[0].url.find("&token=0a1b2c3d4e5f6071&"), std::string::npos) << sent[0].url;
}

}  // namespace
