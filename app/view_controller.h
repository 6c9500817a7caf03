#pragma once
// The login screen: the root of the navigation stack. It signs in by hand or, once per
// process, automatically; it opens the registration screen.

#include "platform/ui/view_controller.h"
#include "service/request_slot.h"

class ViewController : public platform::ui::ViewController,
                       public platform::ui::TextFieldDelegate,
                       public service::RequestSlotClient {
  public:
    explicit ViewController(std::string nibName);
    std::string screenName() const override { return "ViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    void loginAction();
    void autoLoginWork();
    void loginWork();
    void login(const std::string& userName, const std::string& password);
    void createAccountAction();
    void parseLoginResponse(const std::string& text);
    // The navigation stack's visible screen is a login screen.
    bool isVisible() const;

    platform::ui::TextField* userNameTxtFld = nullptr;
    platform::ui::TextField* passwordTxtFld = nullptr;
    platform::ui::Button* loginBtn = nullptr;
    platform::ui::Button* createAccountBtn = nullptr;
    platform::ui::Label* lineLbl = nullptr;
    platform::ui::View* loginCustomView = nullptr;
    // Set when a sign-in request is sent; an answer is read only while it is set.
    bool isLogin = false;

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;
    void placeForPhone();
    void fillStoredCredentials();

    service::RequestSlot urlConnection{*this, scope()};
    // What the sign-in on its way sent: a success stores these, the verified ones.
    std::string sentUserName_, sentPassword_;
};
