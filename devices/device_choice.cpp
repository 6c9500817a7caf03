/*
 * Links a picker view to the owner's device list. attach makes this object the picker's source and
 * delegate and hides it. show pulls an out-of-range selection back to row 0 and reveals the picker
 * and panel. A pick hides both and passes the row to the callback.
 */
#include "devices/device_choice.h"

#include "platform/log.h"

using namespace platform::ui;

// `devices` is kept by reference, so the owner's list must outlive this object; changes show at
// the next redraw.
DeviceChoice::DeviceChoice(const Devices& devices, std::function<void(int row)> onChoice)
    : devices_(devices), onChoice_(std::move(onChoice)) {}

void DeviceChoice::attach(PickerView& picker, View* panel) {
    picker_ = &picker;
    panel_ = panel;
    picker.setDataSource(this);
    picker.setDelegate(this);
    hide();
}

void DeviceChoice::show() {
    // Before attach there is nothing to show.
    if (picker_ == nullptr)
        return;
    // A shorter list than last time must not leave the selection past its end.
    const int rows = static_cast<int>(devices_.size());
    // For example, with row 4 selected and 3 devices now, the selection moves to row 0.
    if (picker_->selectedRowInComponent(0) >= rows)
        picker_->selectRow(0, 0);
    picker_->setNeedsDisplay();
    picker_->setHidden(false);
    if (panel_ != nullptr) {
        panel_->setHidden(false);
        // Raised above its siblings so no other view covers the panel.
        if (View* parent = panel_->superview())
            parent->bringSubviewToFront(*panel_);
    }
}

void DeviceChoice::hide() {
    if (picker_ != nullptr)
        picker_->setHidden(true);
    if (panel_ != nullptr)
        panel_->setHidden(true);
}

bool DeviceChoice::isShown() const {
    // Shown only when attached and the picker is visible; when there is a panel, it must be
    // visible too.
    return picker_ != nullptr && !picker_->isHidden() && (panel_ == nullptr || !panel_->isHidden());
}

int DeviceChoice::pickerViewNumberOfRowsInComponent(PickerView&, int) {
    return static_cast<int>(devices_.size());
}

std::string DeviceChoice::pickerViewTitleForRow(PickerView&, int row, int) {
    if (row < 0 || row >= static_cast<int>(devices_.size()))
        return kTitlePastTheEnd;
    return devices_[row]->title.value_or("");
}

void DeviceChoice::pickerViewDidSelectRow(PickerView&, int row, int component) {
    platform::logf("Thanks.. selected %ld and %ld", row, component);
    // Hidden before the callback runs, so the callback finds the picker closed and may show it
    // again.
    hide();
    if (onChoice_)
        onChoice_(row);
}
