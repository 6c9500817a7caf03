#include "resources/layouts/devices_layouts.h"

#include "platform/ui/map_view.h"
#include "platform/ui/table_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildDevicesList(Size screen) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", kGroupedBackground);
    auto table = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height});
    table->setIdentifier("devicesTBVw");
    table->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->addSubview(table);
    return root;
}

std::shared_ptr<View> buildDeviceMap(Size screen) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", Color::white());
    auto map = std::make_shared<MapView>(Rect{0, 0, screen.width, screen.height});
    map->setIdentifier("devicesMapview");
    map->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->addSubview(map);
    return root;
}

}  // namespace resources
