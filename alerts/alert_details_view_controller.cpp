#include "alerts/alert_details_view_controller.h"

#include "alerts/alert_map_view_controller.h"
#include "platform/format.h"
#include "platform/ui/navigation_controller.h"

using namespace platform::ui;

namespace {

enum RowTag {
    kDeviceTitle = 4001,
    kTime = 4002,
    kDeviceType = 4003,
    kAlertType = 4004,
    kImpactLevel = 4005
};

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
    if (!choosedAlert)
        choosedAlert = std::make_shared<Alert>();
    setTitle("Alert Info");
    setExtendsUnderTopBar(false);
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

int AlertDetailsViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return 1;
}

std::shared_ptr<TableViewCell> AlertDetailsViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(SelectionStyle::None);
        auto map = std::make_shared<Button>(Rect{15, 45, 50, 50});
        map->setIdentifier("mapBtn");
        map->setTitle("Map");
        map->setCornerRadius(8);
        // A rounded rectangle that shows on the white row.
        map->setBackgroundColor(Color::rgb(235, 235, 240));
        map->setAction([this] { showAlertMap(); });
        cell->contentView().addSubview(map);
        auto title = rowLabel(10, kDeviceTitle);
        title->setBold(true);
        title->setFontSize(17);
        cell->contentView().addSubview(title);
        cell->contentView().addSubview(rowLabel(40, kTime));
        cell->contentView().addSubview(rowLabel(70, kAlertType));
        cell->contentView().addSubview(rowLabel(100, kDeviceType));
        cell->contentView().addSubview(rowLabel(130, kImpactLevel));
    }
    const Alert& alert = *choosedAlert;
    cell->labelWithTag(kDeviceTitle)->setText(alert.deviceTitle.value_or(""));
    cell->labelWithTag(kTime)->setText(alert.updateTimeStamp.value_or(""));
    cell->labelWithTag(kAlertType)
        ->setText(platform::format("Alert Type : %@", alert.alertTypesTitle));
    cell->labelWithTag(kDeviceType)->setText(platform::format("Type : %@", alert.deviceType));
    cell->labelWithTag(kImpactLevel)
        ->setText(platform::format("Impact Level : %@", alert.impactLevel));
    return cell;
}

double AlertDetailsViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    return 170;
}
