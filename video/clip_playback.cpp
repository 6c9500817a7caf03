/*
 * Builds a movie player for the given location, presents it over `presenter`, and then starts
 * playback.
 */
#include "video/clip_playback.h"

#include <memory>

#include "platform/ui/movie_player_view_controller.h"

namespace video {

void PlayVideoURL(platform::ui::ViewController& presenter, const std::string& location) {
    auto player = std::make_shared<platform::ui::MoviePlayerViewController>(location);
    presenter.presentViewController(player, true);
    player->moviePlayer().play();
}

}  // namespace video
