#pragma once
// One alert's fields on a single row, with a "Map" button that shows where it happened.

#include <memory>
#include <string>

#include "alerts/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class AlertDetailsViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
  public:
    explicit AlertDetailsViewController(std::string nibName);
    std::string screenName() const override { return "AlertDetailsViewController"; }

    // Given by the list before the view loads; the list keeps sharing it.
    void setChoosedAlert(std::shared_ptr<Alert> alert) { choosedAlert = std::move(alert); }

    void viewDidLoad() override;
    // The "Map" button: the alert's map.
    void showAlertMap();

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;

    std::shared_ptr<Alert> choosedAlert;
    platform::ui::TableView* alrtDetailsTBVw = nullptr;
};
