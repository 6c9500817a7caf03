#include "platform/ui/alert_view.h"

#include "platform/log.h"
#include "platform/ui/window.h"

namespace platform::ui {

// Builds alerts and hands them to the key window's queue. On a button tap it removes the alert
// from that queue before telling the delegate, which it reaches only through the delegate's weak
// lifetime handle.
AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)) {
    setDelegate(delegate);
    // An empty cancel title adds no button, so index 0 then belongs to the first of the other
    // titles.
    if (!cancelButtonTitle.empty())
        buttons_.push_back(std::move(cancelButtonTitle));
    for (auto& button : otherButtonTitles)
        buttons_.push_back(std::move(button));
}

void AlertView::setDelegate(AlertViewDelegate* delegate) {
    // Holds the delegate's lifetime handle weakly; once the delegate is destroyed the lock in
    // dismissWithClickedButtonIndex fails and the delegate is never called.
    delegate_ = delegate != nullptr ? delegate->lifetime_ : nullptr;
}

void AlertView::show(std::shared_ptr<AlertView> alert) {
    if (!alert)
        return;
    Window* window = Window::keyWindow();
    if (window == nullptr) {
        logf("alert \"%@\" not shown: no key window", alert->title());
        return;
    }
    window->enqueueAlert(std::move(alert));
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex) {
    // The window may hold the last reference; keep the alert alive for its delegate.
    Window* window = Window::keyWindow();
    const auto self = window != nullptr ? window->removeAlert(*this) : nullptr;
    if (const auto delegate = delegate_.lock())
        (*delegate)->alertViewClickedButtonAtIndex(*this, buttonIndex);
}

}  // namespace platform::ui
