#pragma once
// The login screen: the root of the navigation stack.

#include "platform/ui/view_controller.h"

class ViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
  public:
    explicit ViewController(std::string nibName);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    platform::ui::TextField* userNameTxtFld = nullptr;
    platform::ui::TextField* passwordTxtFld = nullptr;
    platform::ui::Button* loginBtn = nullptr;
    platform::ui::Button* createAccountBtn = nullptr;
    platform::ui::Label* lineLbl = nullptr;
    platform::ui::View* loginCustomView = nullptr;

  private:
    void fillStoredCredentials();
};
