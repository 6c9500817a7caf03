#pragma once
// Modal alerts with a delegate. Shown alerts queue on the window; the front one is up.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class AlertView;

class AlertViewDelegate {
  public:
    virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) = 0;

  protected:
    ~AlertViewDelegate() = default;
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
    // The delegate must outlive the alert or clear itself with setDelegate(nullptr).
    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }

    // Puts the alert on the key window's queue; the window keeps it until it is dismissed.
    static void show(std::shared_ptr<AlertView> alert);
    // A user's tap on a button: the alert goes away, then the delegate hears of it.
    void dismissWithClickedButtonIndex(int buttonIndex);

  private:
    std::string title_, message_;
    std::vector<std::string> buttons_;
    AlertViewDelegate* delegate_ = nullptr;
    int tag_ = 0;
};

}  // namespace platform::ui
