#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

std::shared_ptr<platform::ui::View> buildMainMenu(platform::ui::Size screen);

}  // namespace resources
