#include "resources/layouts/layouts.h"

#include "platform/ui/layout.h"
#include "resources/layouts/login_layouts.h"

namespace resources {

void registerLayouts() {
    platform::ui::registerLayout("ViewController_iPhone", buildLoginPhone);
    platform::ui::registerLayout("ViewController_iPad", buildLoginTablet);
}

}  // namespace resources
