#include "platform/qt/keyboard_focus.h"

#include <algorithm>

#include "platform/qt/widgets/button_widget.h"
#include "platform/qt/widgets/picker_widget.h"
#include "platform/qt/widgets/scroll_widget.h"
#include "platform/qt/widgets/switch_widget.h"
#include "platform/ui/view.h"

namespace platform::qt {
namespace {

// Shown and not cut away by its parents: a panel parked below the screen is out of view.
bool inView(const QWidget& widget) {
    return widget.isVisible() && !widget.visibleRegion().isEmpty();
}

bool isOwnControl(QWidget* widget) {
    return dynamic_cast<ButtonWidget*>(widget) != nullptr ||
           dynamic_cast<SwitchWidget*>(widget) != nullptr ||
           dynamic_cast<PickerWidget*>(widget) != nullptr;
}

// A button or a list row the keyboard pressed may bring a picker up.
bool mayBringPicker(QWidget* widget) {
    return dynamic_cast<ButtonWidget*>(widget) != nullptr ||
           dynamic_cast<ScrollWidget*>(widget) != nullptr;
}

}  // namespace

bool KeyboardFocus::focusChanged(QWidget* now) {
    pickersBefore_.clear();
    if (now == nullptr || now->window() != &window_)
        return false;
    // What the user moved to shows, as far as the scroll views it lies on can bring it.
    for (QWidget* up = now->parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* scroll = dynamic_cast<ScrollWidget*>(up))
            scroll->showWhole(*now);
    if (mayBringPicker(now))
        for (PickerWidget* picker : pickersInView())
            pickersBefore_.emplace_back(picker);
    if (!isOwnControl(now))
        return false;
    // Only Tab (or this host) focuses these, so the user left the entry for them.
    ui::TextField* field = ui::TextField::currentFirstResponder();
    if (field == nullptr)
        return false;
    field->resignFirstResponder();
    return true;
}

void KeyboardFocus::sync() {
    QWidget* focused = window_.focusWidget();
    if (auto* picker = dynamic_cast<PickerWidget*>(focused)) {
        if (!inView(*picker) && opener_ != nullptr && inView(*opener_))
            opener_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!mayBringPicker(focused))
        return;
    for (PickerWidget* picker : pickersInView()) {
        const bool wasInView =
            std::find(pickersBefore_.begin(), pickersBefore_.end(), picker) != pickersBefore_.end();
        if (!wasInView) {
            opener_ = focused;
            picker->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

std::vector<PickerWidget*> KeyboardFocus::pickersInView() const {
    // Looked for at every sync while a button or list has the keys: the pickers' own list,
    // not a walk through every widget.
    std::vector<PickerWidget*> pickers;
    for (PickerWidget* picker : PickerWidget::all())
        if (picker->window() == &window_ && inView(*picker))
            pickers.push_back(picker);
    return pickers;
}

}  // namespace platform::qt
