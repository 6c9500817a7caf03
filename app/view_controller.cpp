#include "app/view_controller.h"

#include "app/app_delegate.h"

ViewController::ViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {
    setTitle(AppDelegate::shared()->brand().loginTitle);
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
    createAccountBtn->setTitleColor(platform::ui::Color::black(),
                                    platform::ui::ControlState::Highlighted);
    fillStoredCredentials();
}

void ViewController::viewWillAppear(bool) {
    fillStoredCredentials();
}

void ViewController::fillStoredCredentials() {
    const auto* app = AppDelegate::shared();
    userNameTxtFld->setText(app->loggedUserName.value_or(""));
    passwordTxtFld->setText(app->loggedPassword.value_or(""));
}
