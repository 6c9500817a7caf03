#pragma once
// The one window: its root controller, overlays placed over the whole window (progress
// overlays), and the queue of shown alerts.

#include <deque>
#include <memory>

#include "platform/ui/alert_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class Window : public View {
  public:
    // Hidden until makeKeyAndVisible.
    explicit Window(Rect bounds);
    ~Window() override;
    const char* kind() const override { return "window"; }

    void setRootViewController(std::shared_ptr<ViewController> controller);
    ViewController* rootViewController() const { return root_.get(); }
    // Shows the window and loads its root screen's view; it becomes the key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window* keyWindow();

    // How the interface stands; portrait until the window is turned.
    InterfaceOrientation interfaceOrientation() const { return orientation_; }

    // The top-most screen: the root's visible screen (navigation stack) or presented one.
    ViewController* visibleViewController() const;

    // Alerts: the front one is the one up.
    void enqueueAlert(std::shared_ptr<AlertView> alert);
    // Takes `alert` off the queue and hands back the window's reference to it.
    std::shared_ptr<AlertView> removeAlert(const AlertView& alert);
    AlertView* visibleAlert() const { return alerts_.empty() ? nullptr : alerts_.front().get(); }

  private:
    // Puts the root screen's view in the window and tells the screen it appears.
    void showRoot();

    std::shared_ptr<ViewController> root_;
    std::deque<std::shared_ptr<AlertView>> alerts_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace platform::ui
