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
    // A new size (the host's window was resized): landscape when wider than tall, the
    // side kept when it stays landscape (LandscapeLeft when it turns). The screens shown
    // get their new frames and lay out.
    void setBounds(Size size);
    // Turns the interface to `orientation` when the application allows it (width and
    // height swap between upright and landscape); false, with nothing changed, when not.
    bool rotate(InterfaceOrientation orientation);
    // After the rule may have changed (a full-screen player went): a window standing in an
    // orientation no longer allowed turns to one that is, upright first.
    void attemptRotationToAllowedOrientation();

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
    int allowedOrientations() const;
    void resize(Size size, InterfaceOrientation orientation);
    // Gives the shown screens the window's bounds and has them lay out.
    void layoutScreens();

    std::shared_ptr<ViewController> root_;
    std::deque<std::shared_ptr<AlertView>> alerts_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace platform::ui
