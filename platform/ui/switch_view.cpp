#include "platform/ui/switch_view.h"

namespace platform::ui {

void Switch::setOn(bool on) {
    assignChanged(on_, on);
}

void Switch::setEnabled(bool enabled) {
    assignChanged(enabled_, enabled);
}

void Switch::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

void Switch::userDidToggle() {
    if (!enabled_)
        return;
    setOn(!on_);
    // A copy: the action may destroy this switch.
    if (auto action = action_)
        action();
}

}  // namespace platform::ui
