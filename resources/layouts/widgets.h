#pragma once
// Small makers for the views layouts are built from.

#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace resources {

std::shared_ptr<platform::ui::View> makeView(platform::ui::Rect frame, std::string identifier,
                                             platform::ui::Color background);
std::shared_ptr<platform::ui::Label> makeLabel(platform::ui::Rect frame, std::string identifier,
                                               std::string text);
std::shared_ptr<platform::ui::Button> makeButton(platform::ui::Rect frame, std::string identifier,
                                                 std::string title);
std::shared_ptr<platform::ui::TextField> makeField(platform::ui::Rect frame, std::string identifier,
                                                   std::string placeholder);

}  // namespace resources
