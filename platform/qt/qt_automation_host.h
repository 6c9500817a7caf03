#pragma once
// The automation host of the Qt runtime: waiting runs Qt's event loop in real time, a
// screenshot is a PNG of the window (or the screen's text dump for a .txt file).

#include "platform/automation/automation_host.h"
#include "platform/qt/host_window.h"

namespace platform::qt {

class QtAutomationHost : public automation::AutomationHost {
  public:
    explicit QtAutomationHost(HostWindow& window) : window_(window) {}

    void wait(double seconds) override;
    bool screenshot(const std::string& path) override;
    void quit() override;
    void setMinimized(bool minimized) override;
    std::optional<std::string> pressKeys(const std::string& sequence) override;
    std::optional<std::string> typeText(const std::string& text) override;

  private:
    HostWindow& window_;
};

}  // namespace platform::qt
