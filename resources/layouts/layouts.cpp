/*
 * Registers one builder function per screen resource name with the platform layout registry, so a
 * screen gets its view tree by the name it asks for. Each builder takes the screen size and
 * returns the root view of that screen.
 */
#include "resources/layouts/layouts.h"

#include "platform/ui/layout.h"
#include "resources/layouts/alerts_layouts.h"
#include "resources/layouts/devices_layouts.h"
#include "resources/layouts/login_layouts.h"
#include "resources/layouts/menu_layouts.h"
#include "resources/layouts/registration_layouts.h"
#include "resources/layouts/streaming_layouts.h"
#include "resources/layouts/video_layouts.h"

namespace resources {

void registerLayouts() {
    // The phone and tablet login and registration screens are registered under separate names with
    // separate builders, so the name a screen asks for decides which sizes its form uses.
    platform::ui::registerLayout("ViewController_iPhone", buildLoginPhone);
    platform::ui::registerLayout("ViewController_iPad", buildLoginTablet);
    platform::ui::registerLayout("MainMenuViewController", buildMainMenu);
    platform::ui::registerLayout("SettingsViewController", buildSettings);
    platform::ui::registerLayout("NewAccountViewController", buildRegistrationPhone);
    platform::ui::registerLayout("NewAccViewCntrlr_iPad", buildRegistrationTablet);
    platform::ui::registerLayout("DevicesListViewController", buildDevicesList);
    platform::ui::registerLayout("iMapViewController", buildDeviceMap);
    platform::ui::registerLayout("FourStreamsViewController", buildFourStreams);
    platform::ui::registerLayout("VideosListViewController", buildVideosList);
    platform::ui::registerLayout("FourVideosViewController", buildFourVideos);
    platform::ui::registerLayout("AlertsViewController", buildAlertsList);
    platform::ui::registerLayout("AlertDetailsViewController", buildAlertDetails);
    platform::ui::registerLayout("AlertMapViewController", buildAlertMap);
}

}  // namespace resources
