#pragma once
// The settings screen: four stored options as switches, the default device (chosen from
// the account's devices, with the device picker when there are several), and the sign-out.

#include <memory>
#include <string>
#include <vector>

#include "devices/device.h"
#include "devices/device_choice.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/switch_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "service/messages.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"

class SettingsViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public service::RequestSlotClient {
  public:
    explicit SettingsViewController(std::string nibName);
    std::string screenName() const override { return "SettingsViewController"; }

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          platform::ui::IndexPath indexPath) override;

    void autoUpdateToggled(platform::ui::Switch& sender);
    void pNotificationsToggled(platform::ui::Switch& sender);
    void pAutoLoginToggled(platform::ui::Switch& sender);
    void smoothLiveViewToggled(platform::ui::Switch& sender);

    // The default-device request; the row passes 4.
    void selectDevice(int cams);
    void parseDevicesResponse(const std::string& text);
    void parseDataWithDict(const XMLResult& result);
    void showDevicesList();
    // Signs out: the stored password emptied, back to the first screen.
    void moveToLoginPage();

    platform::ui::TableView* settingsTBVw = nullptr;
    platform::ui::PickerView* devices_picker = nullptr;
    // The devices of the last successful answer: the picker's rows.
    std::vector<std::shared_ptr<Device>> devicesArr;
    DeviceChoice& devicesChoice() { return choice_; }

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;
    void deviceChosen(int row);

    service::ProgressOverlay HUD;
    service::RequestSlot urlConnection{*this, scope()};
    DeviceChoice choice_{devicesArr, [this](int row) { deviceChosen(row); }};
};
