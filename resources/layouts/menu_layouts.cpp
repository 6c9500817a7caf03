#include "resources/layouts/menu_layouts.h"

#include "platform/ui/table_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> buildMainMenu(Size screen) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", kGroupedBackground);
    auto table = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height});
    table->setIdentifier("mainMenuTBVw");
    root->addSubview(table);
    return root;
}

}  // namespace resources
