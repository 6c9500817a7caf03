/*
 * Builds the four-camera player screen for a moment, filling slots 0 to 3 in order through
 * getShortPath, which gives a file URL for clips already on the phone, and pushes it with
 * animation.
 */
#include "video/moment_player.h"

#include <memory>

#include "platform/ui/navigation_controller.h"
#include "video/four_videos_view_controller.h"
#include "video/local_clips.h"

namespace video {

void pushMomentPlayer(platform::ui::ViewController& screen, const VideosData& moment) {
    auto player = std::make_shared<FourVideosViewController>();
    player->mux_cams_urls0 = getShortPath(moment.mux_cams_urls[0]);
    player->mux_cams_urls1 = getShortPath(moment.mux_cams_urls[1]);
    player->mux_cams_urls2 = getShortPath(moment.mux_cams_urls[2]);
    player->mux_cams_urls3 = getShortPath(moment.mux_cams_urls[3]);
    screen.navigationController()->pushViewController(player, true);
}

}  // namespace video
