#pragma once
// The automation host of the headless runtime: waiting moves the virtual clock and a
// screenshot is the screen's text dump.

#include "platform/automation/automation_host.h"
#include "platform/headless/headless_runtime.h"

namespace platform::headless {

class HeadlessHost : public automation::AutomationHost {
  public:
    explicit HeadlessHost(HeadlessRuntime& runtime) : runtime_(runtime) {}

    void wait(double seconds) override { runtime_.advance(seconds); }
    bool screenshot(const std::string& path) override;
    void quit() override {}  // the script's end is the program's end
    void setMinimized(bool minimized) override { runtime_.windowShown().set(!minimized); }
    // The keyboard is the desktop window's: headless scripts fill and tap.
    std::optional<std::string> pressKeys(const std::string&) override { return kNoKeyboard; }
    std::optional<std::string> typeText(const std::string&) override { return kNoKeyboard; }

  private:
    static constexpr const char* kNoKeyboard = "the headless runtime has no keyboard";
    HeadlessRuntime& runtime_;
};

}  // namespace platform::headless
