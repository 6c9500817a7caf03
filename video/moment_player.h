#pragma once
// Playing one recorded moment: the four-camera player, pushed over the screen that offers
// the moment (a mux list row, an alert's "Clips").

#include "platform/ui/view_controller.h"
#include "video/videos_data.h"

namespace video {

// Pushes the four-camera player for `moment` on `screen`'s navigation stack: each slot plays
// its clip's local copy when the phone has one, else the clip from the service.
void pushMomentPlayer(platform::ui::ViewController& screen, const VideosData& moment);

}  // namespace video
