#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace resources {

// "FourStreamsViewController": the four camera panes (placed by the screen), a stale mark in
// each, and the activity indicator.
std::shared_ptr<platform::ui::View> buildFourStreams(platform::ui::Size screen);

}  // namespace resources
