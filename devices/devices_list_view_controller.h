/*
 * The controller is its own table data source and delegate and the client of its one request slot.
 * The slot is built on the screen's scope. Its finish and fail callbacks are private, so outside
 * code reaches them only through RequestSlotClient. devicesArr and the table pointer are filled
 * only after the view loads and the answer arrives, and the table callbacks rely on both.
 */
#pragma once
// The account's devices, one row each, asked for once when the screen loads. A row opens
// that device's map.

#include <memory>
#include <string>
#include <vector>

#include "devices/device.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"

class DevicesListViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public service::RequestSlotClient {
  public:
    explicit DevicesListViewController(std::string nibName);
    std::string screenName() const override { return "DevicesListViewController"; }

    void viewDidLoad() override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          platform::ui::IndexPath indexPath) override;

    void parseLoginResponse(const std::string& text);
    void parseDataWithDict(const XMLResult& result);

    // In answer order; a map screen opened from a row shares its record.
    std::vector<std::shared_ptr<Device>> devicesArr;
    // Not owned: it points into the loaded view and is null until viewDidLoad.
    platform::ui::TableView* devicesTBVw = nullptr;
    // Owned here and shown in the navigation bar; it starts on load and stops when the list
    // arrives, when the answer is an error or when the request fails.
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;

    // Takes this controller as its client and the screen's scope; base classes are built before
    // members, so scope() is usable here.
    service::RequestSlot urlConnection{*this, scope()};
};
