#pragma once
// What the automation driver needs from the runtime it drives.

#include <optional>
#include <string>

namespace platform::automation {

class AutomationHost {
  public:
    virtual ~AutomationHost() = default;
    // Lets `seconds` pass with the app running (headless: the virtual clock moves;
    // a real runtime runs its event loop). 0 runs what is due now.
    virtual void wait(double seconds) = 0;
    // Saves a picture of the window to `path`; false when it cannot be written.
    virtual bool screenshot(const std::string& path) = 0;
    // Ends the program after the script stops.
    virtual void quit() = 0;
    // Minimizes the window, or shows it again, as the desktop's window controls do.
    virtual void setMinimized(bool minimized) = 0;
    // Presses the keys of `sequence` ("Tab", "Shift+Tab", "Ctrl+Q") or types `text` into the
    // widget with the keyboard focus, as a user at a desktop does; says why it cannot.
    virtual std::optional<std::string> pressKeys(const std::string& sequence) = 0;
    virtual std::optional<std::string> typeText(const std::string& text) = 0;
};

}  // namespace platform::automation
