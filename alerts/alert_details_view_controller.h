#pragma once
// One alert's fields on a single row, with a "Map" button that shows where it happened and,
// when the latest clip list holds a moment of the alert's device near its time, a "Clips"
// button that plays that moment on the four-camera player.

#include <memory>
#include <optional>
#include <string>

#include "alerts/alert.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "video/videos_data.h"

class AlertDetailsViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate {
  public:
    explicit AlertDetailsViewController(std::string nibName);
    std::string screenName() const override { return "AlertDetailsViewController"; }

    // Given by the list before the view loads; the list keeps sharing it.
    void setChoosedAlert(std::shared_ptr<Alert> alert) { choosedAlert = std::move(alert); }

    // Finds the alert's moment in the signed-in user's latest clip list.
    void viewDidLoad() override;
    // The "Map" button: the alert's map.
    void showAlertMap();
    // The "Clips" button: the four-camera player for the alert's moment.
    void showAlertClips();

    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&,
                                            platform::ui::IndexPath) override;

    std::shared_ptr<Alert> choosedAlert;
    platform::ui::TableView* alrtDetailsTBVw = nullptr;
    // None: no "Clips" button.
    std::optional<video::VideosData> clipsMoment;
};
