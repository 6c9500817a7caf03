#include "resources/layouts/menu_layouts.h"

#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

namespace {

constexpr double kPickerTitleHeight = 36;
constexpr double kPickerHeight = 180;

}  // namespace

// The table over the whole screen, and the device choice panel (a title over the picker)
// along the bottom, over the table; the screen hides the panel until a choice is wanted.
std::shared_ptr<View> buildTableWithDeviceChoice(Size screen, std::string tableIdentifier) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", kGroupedBackground);
    auto table = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height});
    table->setIdentifier(std::move(tableIdentifier));
    table->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->addSubview(table);

    const double panelHeight = kPickerTitleHeight + kPickerHeight;
    // Kept at the bottom of the screen's view, which starts below the navigation bar.
    auto panel = makeView(Rect{0, screen.height - panelHeight, screen.width, panelHeight},
                          "devicesPickerPanel", Color::rgb(248, 248, 248));
    panel->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    // A hairline between the table and the panel.
    auto hairline = makeView(Rect{0, 0, screen.width, 1}, "", Color::rgb(198, 198, 200));
    hairline->setAutoresizingMask(kFlexibleWidth);
    panel->addSubview(hairline);
    auto title = makeLabel(Rect{16, 0, screen.width - 32, kPickerTitleHeight}, "devicesPickerTitle",
                           "Choose a device");
    title->setTextAlignment(TextAlignment::Center);
    title->setBold(true);
    title->setFontSize(15);
    title->setAutoresizingMask(kFlexibleWidth);
    panel->addSubview(title);
    auto picker =
        std::make_shared<PickerView>(Rect{0, kPickerTitleHeight, screen.width, kPickerHeight});
    picker->setIdentifier("devices_picker");
    picker->setBackgroundColor(Color::white());
    picker->setAutoresizingMask(kFlexibleWidth);
    panel->addSubview(picker);
    root->addSubview(panel);
    return root;
}

std::shared_ptr<View> buildMainMenu(Size screen) {
    return buildTableWithDeviceChoice(screen, "mainMenuTBVw");
}

std::shared_ptr<View> buildSettings(Size screen) {
    return buildTableWithDeviceChoice(screen, "settingsTBVw");
}

}  // namespace resources
