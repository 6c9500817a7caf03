#pragma once
// A one-column picker over the account's devices, hidden until a screen wants a choice: a
// row per device, titled with the device's title. A pick hides the picker and hands the
// row to the screen. The main menu's stream request and the settings screen both use it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/device.h"
#include "platform/ui/picker_view.h"

class DeviceChoice : public platform::ui::PickerViewDataSource,
                     public platform::ui::PickerViewDelegate {
  public:
    using Devices = std::vector<std::shared_ptr<Device>>;

    // The title of a row past the end of the list.
    static constexpr const char* kTitlePastTheEnd = "Davizuru";

    // `devices` is the owner's list, read each time the picker asks; `onChoice` gets the
    // picked row once the picker is hidden.
    DeviceChoice(const Devices& devices, std::function<void(int row)> onChoice);
    DeviceChoice(const DeviceChoice&) = delete;
    DeviceChoice& operator=(const DeviceChoice&) = delete;

    // Becomes the data source and delegate of `picker` and hides it. `panel`, when given,
    // is the view around the picker that shows and hides with it.
    void attach(platform::ui::PickerView& picker, platform::ui::View* panel = nullptr);
    // Reloads the rows and shows the picker above its siblings.
    void show();
    void hide();
    bool isShown() const;

    int numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, int component) override;
    std::string pickerViewTitleForRow(platform::ui::PickerView&, int row, int component) override;
    void pickerViewDidSelectRow(platform::ui::PickerView&, int row, int component) override;

  private:
    const Devices& devices_;
    std::function<void(int row)> onChoice_;
    platform::ui::PickerView* picker_ = nullptr;
    platform::ui::View* panel_ = nullptr;
};
