/*
 * Declares the phone and tablet builders of the sign-in screen.
 */
#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

std::shared_ptr<platform::ui::View> buildLoginPhone(platform::ui::Size screen);
std::shared_ptr<platform::ui::View> buildLoginTablet(platform::ui::Size screen);

}  // namespace resources
