#pragma once
// The screens that are a table with the device choice panel: the main menu and the settings.

#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace resources {

// A full-size table named `tableIdentifier` and the hidden-to-be panel "devicesPickerPanel"
// with the picker "devices_picker".
std::shared_ptr<platform::ui::View> buildTableWithDeviceChoice(platform::ui::Size screen,
                                                               std::string tableIdentifier);
std::shared_ptr<platform::ui::View> buildMainMenu(platform::ui::Size screen);
std::shared_ptr<platform::ui::View> buildSettings(platform::ui::Size screen);

}  // namespace resources
