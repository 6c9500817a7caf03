/*
 * Admits a user-asked request only when online and no overlay shows, and leaves the "Connecting"
 * overlay up for the caller to end.
 */
#include "service/request_start.h"

namespace service {

bool mayStartRequest(platform::ui::View& view, ProgressOverlay& HUD) {
    if (!isInternetAvailable()) {
        showNotice(view, "Please check internet connection!");
        return false;
    }
    if (HUD.isShowing()) {
        HUD.hud()->setLabelText("Please wait!");
        return false;
    }
    // Shown over the key window, so with none the overlay is absent and the request is still
    // allowed.
    HUD.showProgress("Connecting");
    return true;
}

}  // namespace service
