#pragma once
// Modal alerts with a delegate. Shown alerts queue on the window; the front one is up.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;

// Alerts outlive the screens that show them, so an alert holds its delegate weakly: a
// delegate destroyed before the alert is answered is never called.
class AlertViewDelegate {
  public:
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) = 0;

  protected:
    AlertViewDelegate() = default;
    AlertViewDelegate(const AlertViewDelegate&) = delete;
    AlertViewDelegate& operator=(const AlertViewDelegate&) = delete;
    ~AlertViewDelegate() = default;

  private:
    friend class AlertView;
    // Expires with the delegate.
    std::shared_ptr<AlertViewDelegate*> lifetime_ = std::make_shared<AlertViewDelegate*>(this);
};

class AlertView {
  public:
    // Button 0 is the cancel button when given; the others follow in order.
    AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void setDelegate(AlertViewDelegate* delegate);

    // Puts the alert on the key window's queue; the window keeps it until it is dismissed.
    static void show(std::shared_ptr<AlertView> alert);
    // A user's tap on a button: the alert goes away, then the delegate hears of it.
    void dismissWithClickedButtonIndex(int buttonIndex);

  private:
    std::string title_, message_;
    std::vector<std::string> buttons_;
    std::weak_ptr<AlertViewDelegate*> delegate_;
    int tag_ = 0;
};

}  // namespace platform::ui
