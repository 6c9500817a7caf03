#pragma once
// Playing one recorded clip full screen: the platform's movie player, presented over the
// list, plays the location at once. The caller chooses the location (the local copy's
// file URL or the clip's web URL) and refuses any other kind of URL.

#include <string>

#include "platform/ui/view_controller.h"

namespace video {

void PlayVideoURL(platform::ui::ViewController& presenter, const std::string& location);

}  // namespace video
