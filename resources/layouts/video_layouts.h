#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

// "VideosListViewController": the clips, one table over the whole screen.
std::shared_ptr<platform::ui::View> buildVideosList(platform::ui::Size screen);

// "FourVideosViewController": the four playback panes, stacked, on black (the screen lays
// them out again at each player's status change).
std::shared_ptr<platform::ui::View> buildFourVideos(platform::ui::Size screen);

}  // namespace resources
