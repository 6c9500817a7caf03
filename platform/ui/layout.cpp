#include "platform/ui/layout.h"

#include <map>

namespace platform::ui {
namespace {
// Function-local so that builders may register from static initialisers of any unit.
std::map<std::string, LayoutBuilder>& registry() {
    static std::map<std::string, LayoutBuilder> builders;
    return builders;
}
}  // namespace

void registerLayout(const std::string& name, LayoutBuilder builder) {
    registry()[name] = std::move(builder);
}

bool hasLayout(const std::string& name) {
    return registry().count(name) != 0;
}

std::shared_ptr<View> buildLayout(const std::string& name, Size screen) {
    auto it = registry().find(name);
    std::shared_ptr<View> view = it != registry().end() ? it->second(screen) : nullptr;
    return view ? view : std::make_shared<View>(Rect{0, 0, screen.width, screen.height});
}

}  // namespace platform::ui
