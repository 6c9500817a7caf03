/*
 * Declares the builders of the alert list, alert details and alert map views, each for a screen of
 * the given size.
 */
#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

// "AlertsViewController", "AlertDetailsViewController" and "AlertMapViewController".
std::shared_ptr<platform::ui::View> buildAlertsList(platform::ui::Size screen);
std::shared_ptr<platform::ui::View> buildAlertDetails(platform::ui::Size screen);
std::shared_ptr<platform::ui::View> buildAlertMap(platform::ui::Size screen);

}  // namespace resources
