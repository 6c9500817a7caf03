/*
 * Shows one shared alert on a single fixed-height table row, with labels for the device title,
 * time, alert type, device type and impact level. A Map button on the row pushes the alert's map
 * screen, and a Clips button plays a matching recorded moment. viewDidLoad looks up that moment
 * once from the latest clip list before it wires and reloads the table, so the row knows whether
 * to show Clips. Each cell gets its subviews once, and on reuse they are found again by tag or
 * identifier.
 */
#include "alerts/alert_details_view_controller.h"

#include <functional>

#include "alerts/alert_map_view_controller.h"
#include "alerts/alert_moment.h"
#include "platform/format.h"
#include "platform/ui/navigation_controller.h"
#include "video/list_buffer.h"
#include "video/moment_player.h"

using namespace platform::ui;

namespace {

// Tags that tableViewCellForRowAtIndexPath uses to find each label again when it fills a reused
// cell.
enum RowTag {
    kDeviceTitle = 4001,
    kTime = 4002,
    kDeviceType = 4003,
    kAlertType = 4004,
    kImpactLevel = 4005
};

// A rounded rectangle that shows on the white row.
std::shared_ptr<Button> rowButton(Rect frame, const char* identifier, const char* title,
                                  std::function<void()> action) {
    auto button = std::make_shared<Button>(frame);
    button->setIdentifier(identifier);
    button->setTitle(title);
    button->setCornerRadius(8);
    button->setBackgroundColor(Color::rgb(235, 235, 240));
    button->setAction(std::move(action));
    return button;
}

// Every row label has the same 200 by 30 size at x 80, to the right of the buttons at x 15 to 65;
// only its y and tag differ.
std::shared_ptr<Label> rowLabel(double y, RowTag tag) {
    auto label = std::make_shared<Label>(Rect{80, y, 200, 30});
    label->setTag(tag);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::black());
    return label;
}

}  // namespace

AlertDetailsViewController::AlertDetailsViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void AlertDetailsViewController::viewDidLoad() {
    // Without an alert given by the list, an empty Alert is made, so *choosedAlert stays valid
    // here and in the cell code, and every field reads as none.
    if (!choosedAlert)
        choosedAlert = std::make_shared<Alert>();
    setTitle("Alert Info");
    setExtendsUnderTopBar(false);
    // With no latest clip list, clipsMoment stays none and the Clips button stays hidden; the
    // lookup runs once, before reloadData builds the row.
    if (const auto clipList = video::latestClipList())
        clipsMoment = alertMoment(*choosedAlert, *clipList);
    alrtDetailsTBVw = view().find<TableView>("alrtDetailsTBVw");
    alrtDetailsTBVw->setBackgroundColor(Color::clear());
    alrtDetailsTBVw->setDelegate(this);
    alrtDetailsTBVw->setDataSource(this);
    alrtDetailsTBVw->reloadData();
}

void AlertDetailsViewController::showAlertMap() {
    auto map = std::make_shared<AlertMapViewController>("AlertMapViewController");
    map->setChoosedAlert(choosedAlert);
    navigationController()->pushViewController(map, true);
}

void AlertDetailsViewController::showAlertClips() {
    if (clipsMoment)
        video::pushMomentPlayer(*this, *clipsMoment);
}

int AlertDetailsViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return 1;
}

std::shared_ptr<TableViewCell> AlertDetailsViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    // A cell from the reuse queue already has its buttons and labels; only a new cell gets them
    // added below.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(SelectionStyle::None);
        cell->contentView().addSubview(
            rowButton(Rect{15, 45, 50, 50}, "mapBtn", "Map", [this] { showAlertMap(); }));
        auto title = rowLabel(10, kDeviceTitle);
        title->setBold(true);
        title->setFontSize(17);
        cell->contentView().addSubview(title);
        cell->contentView().addSubview(rowLabel(40, kTime));
        cell->contentView().addSubview(rowLabel(70, kAlertType));
        cell->contentView().addSubview(rowLabel(100, kDeviceType));
        cell->contentView().addSubview(rowLabel(130, kImpactLevel));
        // Under "Map"; after the labels, so the row reads as before where it is hidden.
        cell->contentView().addSubview(
            rowButton(Rect{15, 105, 50, 50}, "clipsBtn", "Clips", [this] { showAlertClips(); }));
    }
    // Set on every fill, not only when the cell is made, so a reused cell follows this screen's
    // clipsMoment.
    cell->contentView().find<Button>("clipsBtn")->setHidden(!clipsMoment);
    const Alert& alert = *choosedAlert;
    // A missing title or time leaves its label blank, while the three prefixed lines keep their
    // prefixes.
    cell->labelWithTag(kDeviceTitle)->setText(alert.deviceTitle.value_or(""));
    cell->labelWithTag(kTime)->setText(alert.updateTimeStamp.value_or(""));
    cell->labelWithTag(kAlertType)
        ->setText(platform::format("Alert Type : %@", alert.alertTypesTitle));
    cell->labelWithTag(kDeviceType)->setText(platform::format("Type : %@", alert.deviceType));
    cell->labelWithTag(kImpactLevel)
        ->setText(platform::format("Impact Level : %@", alert.impactLevel));
    return cell;
}

// 170 points fits the five labels at y 10 to 130, each 30 high and ending at 160, and the Clips
// button from 105 to 155.
double AlertDetailsViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    return 170;
}
