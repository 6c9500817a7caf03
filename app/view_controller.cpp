/*
 * Runs the login screen. viewDidLoad wires the fields and buttons, fills them from the stored
 * session record and, with auto login on and a stored user name, schedules a sign-in 0.1 s later.
 * A sign-in goes through loginWork to login, which sends verifyUsername and keeps what it sent.
 * The answer returns through requestDidFinish, which reads it only while isLogin is set, and a
 * success stores the sent credentials and pushes the main menu. createAccountAction clears isLogin
 * and pushes the registration screen.
 */
#include "app/view_controller.h"

#include "app/main_menu_view_controller.h"
#include "app/new_account_view_controller.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/messages.h"
#include "service/status_words.h"
#include "service/url_masking.h"
#include "session/session_record.h"

using platform::ui::Rect;

ViewController::ViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {
    setTitle(SessionRecord::current()->brand().loginTitle);
}

void ViewController::viewDidLoad() {
    auto& root = view();
    userNameTxtFld = root.find<platform::ui::TextField>("userNameTxtFld");
    passwordTxtFld = root.find<platform::ui::TextField>("passwordTxtFld");
    loginBtn = root.find<platform::ui::Button>("loginBtn");
    createAccountBtn = root.find<platform::ui::Button>("createAccountBtn");
    lineLbl = root.find<platform::ui::Label>("lineLbl");
    loginCustomView = root.findById("loginCustomView");

    userNameTxtFld->setDelegate(this);
    passwordTxtFld->setDelegate(this);
    loginBtn->setAction([this] { loginAction(); });
    createAccountBtn->setAction([this] { createAccountAction(); });
    createAccountBtn->setTitleColor(platform::ui::Color::black(),
                                    platform::ui::ControlState::Highlighted);
    // Tablets keep the layout as loaded from the nib; phones get fixed frames.
    if (platform::env().device.userInterfaceIdiom != platform::UserInterfaceIdiom::Pad)
        placeForPhone();

    fillStoredCredentials();
    auto* record = SessionRecord::current();
    if (record->isAutoLogin) {
        platform::log("Trying to auto login");
        // value_or("") treats a missing name and an empty one alike, so neither schedules an
        // attempt.
        if (!record->loggedUserName.value_or("").empty())
            scope().performAfter(0.1, [this] { autoLoginWork(); });
    }
}

void ViewController::placeForPhone() {
    const bool tall = platform::env().device.screenHeight == 568;
    // There are two fixed layouts. A screen height of 568 moves the card, the button and its
    // underline lower; for example, the button's y goes from 350 to 455.
    loginCustomView->setFrame(tall ? Rect{11, 106, 298, 230} : Rect{11, 70, 298, 230});
    createAccountBtn->setFrame(tall ? Rect{30, 455, 260, 45} : Rect{30, 350, 260, 45});
    lineLbl->setFrame(tall ? Rect{87, 484, 149, 1} : Rect{87, 380, 149, 1});
}

void ViewController::viewWillAppear(bool) {
    // Refilled on every appearance, so after a logout pops back, the password field shows the
    // now-empty stored password.
    fillStoredCredentials();
}

void ViewController::fillStoredCredentials() {
    const auto* record = SessionRecord::current();
    userNameTxtFld->setText(record->loggedUserName.value_or(""));
    passwordTxtFld->setText(record->loggedPassword.value_or(""));
}

bool ViewController::textFieldShouldReturn(platform::ui::TextField& field) {
    // Return on the user name moves on to the password; return on any other field closes the
    // keyboard.
    if (&field == userNameTxtFld) {
        passwordTxtFld->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
    }
    return false;
}

void ViewController::loginAction() {
    loginWork();
}

void ViewController::autoLoginWork() {
    // Skips the attempt if another screen was pushed on top during the wait.
    if (isVisible())
        loginWork();
}

void ViewController::loginWork() {
    if (!service::isInternetAvailable()) {
        // Cleared so that an answer still on its way from an earlier send is ignored.
        isLogin = false;
        service::showAlert("Connection Alert", "Please check internet connection");
        return;
    }
    const std::string& userName = userNameTxtFld->text();
    const std::string& password = passwordTxtFld->text();
    if (!userName.empty() && !password.empty()) {
        isLogin = true;
        login(userName, password);
        return;
    }
    isLogin = false;
    // With both fields empty, the notice names the username, the first one missing.
    service::showNotice(view(), userName.empty() ? "Please enter a valid username!"
                                                 : "Please enter a valid password!");
}

void ViewController::login(const std::string& userName, const std::string& password) {
    const std::string pathAndQuery =
        service::endpoints::verifyUsername(userName, password, SessionRecord::current()->dToken,
                                           platform::env().device.identifierForVendor);
    // send returns the full URL, which is logged through the masking helper.
    const std::string url = urlConnection.send(pathAndQuery);
    service::logRequestURL("loginUrl=%@", url);
    // Each send overwrites these, so only the latest sign-in's values can be stored.
    sentUserName_ = userName;
    sentPassword_ = password;
}

void ViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                      platform::URLConnection&) {
    // An answer arriving after isLogin was cleared, by a failed check or by createAccountAction,
    // is dropped.
    if (isLogin)
        parseLoginResponse(text);
}

void ViewController::requestDidFail(service::RequestSlot&, const platform::URLError&,
                                    platform::URLConnection&) {
    // A failure is only logged, and isLogin stays as it was.
    platform::log("error");
}

void ViewController::parseLoginResponse(const std::string& text) {
    switch (service::successOrError(text)) {
        case service::Status::Success: {
            auto* record = SessionRecord::current();
            // Not the fields: they may have been edited while the answer travelled.
            record->loggedUserName = sentUserName_;
            record->loggedPassword = sentPassword_;
            record->saveSettings();
            navigationController()->pushViewController(
                std::make_shared<MainMenuViewController>("MainMenuViewController"), true);
            break;
        }
        case service::Status::Error:
            // The message is fixed, and the server's text is not shown.
            service::showAlert("Error", "No account available with given details");
            break;
        default:
            break;
    }
}

void ViewController::createAccountAction() {
    // Cleared even when the connection check below fails.
    isLogin = false;
    if (!service::isInternetAvailable()) {
        service::showAlert("Connection Alert", "Please check internet connection");
        return;
    }
    const bool tablet =
        platform::env().device.userInterfaceIdiom == platform::UserInterfaceIdiom::Pad;
    navigationController()->pushViewController(
        std::make_shared<NewAccountViewController>(tablet ? "NewAccViewCntrlr_iPad"
                                                          : "NewAccountViewController"),
        true);
}

bool ViewController::isVisible() const {
    auto* stack = navigationController();
    // This is a type check, not identity: any ViewController on top counts.
    return stack != nullptr && dynamic_cast<ViewController*>(stack->visibleViewController());
}
