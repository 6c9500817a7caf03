#pragma once
// Named layouts: each interface resource name maps to a builder that makes the views
// its screen expects, with the identifiers the screen looks them up by.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace platform::ui {

using LayoutBuilder = std::function<std::shared_ptr<View>(Size screen)>;

void registerLayout(const std::string& name, LayoutBuilder builder);
bool hasLayout(const std::string& name);
// The built view, or an empty view the size of the screen when `name` is unknown.
std::shared_ptr<View> buildLayout(const std::string& name, Size screen);

}  // namespace platform::ui
