/*
 * Creates and drives the overlay: showHUDAddedTo sizes it to the host view and shows it, the
 * setters record each change, and show, hide and hideAfterDelay share one pending-hide task so
 * that the latest request wins.
 */
#include "platform/ui/progress_hud.h"

#include "platform/ui/change_tracker.h"

namespace platform::ui {

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view.bounds());
    // It covers the view whatever size the view takes (a turned window).
    hud->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    assignChanged(mode_, mode);
}
void ProgressHUD::setLabelText(std::string text) {
    assignChanged(label_, std::move(text));
}
void ProgressHUD::setDetailsLabelText(std::string text) {
    assignChanged(details_, std::move(text));
}
void ProgressHUD::setMargin(double margin) {
    assignChanged(margin_, margin);
}
void ProgressHUD::setYOffset(double offset) {
    assignChanged(yOffset_, offset);
}

// Show, hide and hideAfterDelay all start here, which is why a later show or hide overrides an
// earlier hideAfterDelay; the id is cleared so a second call has nothing to cancel.
void ProgressHUD::cancelPendingHide() {
    scope_.cancelPerform(pendingHide_);
    pendingHide_ = 0;
}

void ProgressHUD::show(bool /*animated*/) {
    cancelPendingHide();
    assignChanged(showing_, true);
}

void ProgressHUD::hide(bool /*animated*/) {
    cancelPendingHide();
    assignChanged(showing_, false);
    // Last: the superview may hold the last reference to this HUD.
    if (removeOnHide_)
        removeFromSuperview();
}

void ProgressHUD::hideAfterDelay(bool animated, double delay) {
    cancelPendingHide();
    pendingHide_ = scope_.performAfter(delay, [this, animated] {
        // The task clears its own id before hiding, so the cancelPendingHide inside hide does not
        // act on the task that is running.
        pendingHide_ = 0;
        hide(animated);
    });
}

}  // namespace platform::ui
