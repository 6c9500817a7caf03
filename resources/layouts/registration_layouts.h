/*
 * Declares the phone and tablet builders of the new-account screen.
 */
#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

std::shared_ptr<platform::ui::View> buildRegistrationPhone(platform::ui::Size screen);
std::shared_ptr<platform::ui::View> buildRegistrationTablet(platform::ui::Size screen);

}  // namespace resources
