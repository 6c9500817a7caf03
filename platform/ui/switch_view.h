#pragma once
// An on/off switch (UISwitch): the user's toggle flips it and reports the change; setting it
// from code reports nothing.

#include <functional>

#include "platform/ui/view.h"

namespace platform::ui {

class Switch : public View {
  public:
    using View::View;
    const char* kind() const override { return "switch"; }

    bool isOn() const { return on_; }
    void setOn(bool on);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // addTarget:action:forControlEvents: with value-changed.
    void setAction(std::function<void()> action);
    // A user's toggle: flips the switch and runs the action, when enabled.
    void userDidToggle();

  private:
    bool on_ = false;
    bool enabled_ = true;
    std::function<void()> action_;
};

}  // namespace platform::ui
