#pragma once
// The app on the headless runtime, launched the way the platform launches it, with the
// stores kept across a simulated relaunch.

#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "platform/headless/headless_runtime.h"
#include "platform/ui/application.h"
#include "session/brand.h"

namespace testing_support {

class HeadlessApp {
  public:
    explicit HeadlessApp(Brand brand, platform::headless::RuntimeOptions options = {});
    ~HeadlessApp();

    // The stores as a user left them who signs in automatically as `user`, and a service
    // that takes the sign-in: launch() then opens the main menu.
    void rememberSignIn(const std::string& user, const std::string& password);
    // Starts the application and lets the 2-second launch wait pass.
    void launch();
    // Ends the running application and starts it again over the same stores.
    void relaunch();

    platform::headless::HeadlessRuntime runtime;

    AppDelegate& delegate() const { return *delegate_; }
    platform::ui::Window& window() const { return *delegate_->window(); }
    // The screen on top of the navigation stack.
    platform::ui::ViewController* visibleScreen() const;
    void advance(double seconds) { runtime.advance(seconds); }

  private:
    Brand brand_;
    std::unique_ptr<platform::ui::Application> application_;
    AppDelegate* delegate_ = nullptr;
};

}  // namespace testing_support
