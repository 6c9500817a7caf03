#pragma once
// The account's alerts, one row each, asked for every time the screen shows, on the refresh
// button, and again 30 s after each answer while "Auto Update" is on. A row opens the
// alert's details.

#include <memory>
#include <string>
#include <vector>

#include "alerts/alert.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "service/auto_update_timer.h"
#include "service/request_slot.h"
#include "service/xml_parser.h"

class AlertsViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public service::RequestSlotClient {
  public:
    explicit AlertsViewController(std::string nibName);
    std::string screenName() const override { return "AlertsViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          platform::ui::IndexPath indexPath) override;

    // Sends listAlerts.php (abandoning a request still in flight) and starts the indicator.
    void callWSForAlerts();
    void parseLoginResponse(const std::string& text);
    void parseDataWithDict(const XMLResult& result);
    void startAutoUpdateTimer();
    void updateAlertList();

    // In answer order; the details screen shares the record of its row.
    std::vector<std::shared_ptr<Alert>> tableData;
    platform::ui::TableView* alertsTBVw = nullptr;
    std::shared_ptr<platform::ui::BarButtonItem> refreshBtn;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;
    service::AutoUpdateTimer autoUpdateTimer{scope(), 30};

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;
    void answerFailed(const std::string& message);

    service::RequestSlot urlConnection{*this, scope()};
};
