#include "resources/layouts/menu_layouts.h"

#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

namespace {

// The menu starts below the navigation bar, so its bottom edge lies this much higher.
constexpr double kNavigationBarHeight = 44;
constexpr double kPickerTitleHeight = 36;
constexpr double kPickerHeight = 180;

}  // namespace

// The table over the whole screen, and the device choice panel (a title over the picker)
// along the bottom, over the table; the screen hides the panel until a choice is wanted.
std::shared_ptr<View> buildMainMenu(Size screen) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", kGroupedBackground);
    auto table = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height});
    table->setIdentifier("mainMenuTBVw");
    root->addSubview(table);

    const double panelHeight = kPickerTitleHeight + kPickerHeight;
    auto panel = makeView(
        Rect{0, screen.height - kNavigationBarHeight - panelHeight, screen.width, panelHeight},
        "devicesPickerPanel", Color::rgb(248, 248, 248));
    auto title = makeLabel(Rect{16, 0, screen.width - 32, kPickerTitleHeight}, "devicesPickerTitle",
                           "Choose a device");
    title->setTextAlignment(TextAlignment::Center);
    title->setBold(true);
    title->setFontSize(15);
    panel->addSubview(title);
    auto picker =
        std::make_shared<PickerView>(Rect{0, kPickerTitleHeight, screen.width, kPickerHeight});
    picker->setIdentifier("devices_picker");
    picker->setBackgroundColor(Color::white());
    panel->addSubview(picker);
    root->addSubview(panel);
    return root;
}

}  // namespace resources
