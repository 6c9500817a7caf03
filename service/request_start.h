#pragma once
// The start of a screen's user-asked request: the internet test and the one-at-a-time guard.

#include "platform/ui/view.h"
#include "service/messages.h"

namespace service {

// Without internet a notice on `view`; while the overlay shows (a request runs) its text
// becomes "Please wait!". Otherwise shows "Connecting" and says the request may go.
bool mayStartRequest(platform::ui::View& view, ProgressOverlay& HUD);

}  // namespace service
