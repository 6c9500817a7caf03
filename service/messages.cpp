/*
 * Puts messages in front of the user: a reachability test, a one-button alert, short text notices
 * that remove themselves, and the single overlay a ProgressOverlay holds. Every ProgressOverlay
 * call that shows something first ends any overlay it still holds, so at most one HUD_ is tracked
 * at a time. endProgress takes the overlay off at once, while showPanel and endProgressWithMessage
 * let it hide and remove itself after a delay.
 */
#include "service/messages.h"

#include "platform/environment.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"

namespace service {

using platform::ui::ProgressHUD;
using platform::ui::ProgressHUDMode;

bool isInternetAvailable() {
    // Any status other than the two reachable ones, including not reachable, counts as offline.
    const auto status = platform::env().reachability->currentReachabilityStatus();
    return status == platform::NetworkStatus::ReachableViaWiFi ||
           status == platform::NetworkStatus::ReachableViaWWAN;
}

void showAlert(const std::string& title, const std::string& message) {
    platform::ui::AlertView::show(
        std::make_shared<platform::ui::AlertView>(title, message, nullptr, "OK"));
}

namespace {

// A text-only notice over `view` that lets input through and goes after `seconds`.
std::shared_ptr<ProgressHUD> showTextNotice(platform::ui::View& view, const std::string& message,
                                            double seconds) {
    auto notice = ProgressHUD::showHUDAddedTo(view, true);
    notice->setNotice(true);
    notice->setMode(ProgressHUDMode::Text);
    notice->setLabelText(message);
    // With removal on hide set, the notice leaves its view by itself once the delay runs out.
    notice->setRemoveFromSuperViewOnHide(true);
    notice->hideAfterDelay(true, seconds);
    return notice;
}

}  // namespace

void showNotice(platform::ui::View& view, const std::string& message) {
    auto notice = showTextNotice(view, message, 3.0);
    notice->setMargin(10);
    notice->setYOffset(150);
}

void showCompletionNotice(platform::ui::View& view, const std::string& message) {
    showTextNotice(view, message, 1.0);
}

ProgressOverlay::~ProgressOverlay() {
    // Destroying the owner takes its overlay off screen immediately.
    endProgress();
}

void ProgressOverlay::showProgress(const std::string& text) {
    // With no key window there is nowhere to draw, so the earlier overlay is still ended and
    // isShowing() is false afterwards.
    auto* window = platform::ui::Window::keyWindow();
    if (window == nullptr) {
        endProgress();
        return;
    }
    showProgress(*window, text);
}

void ProgressOverlay::showProgress(platform::ui::View& view, const std::string& text) {
    // Ending first removes the old overlay, which would otherwise stay on screen untracked once
    // HUD_ is replaced.
    if (HUD_)
        endProgress();
    HUD_ = ProgressHUD::showHUDAddedTo(view, true);
    HUD_->setMode(ProgressHUDMode::Text);
    HUD_->setLabelText(text);
}

void ProgressOverlay::startActivity(const std::string& text, bool shown) {
    if (HUD_)
        endProgress();
    auto* window = platform::ui::Window::keyWindow();
    // Unlike showProgress, no key window here leaves HUD_ empty after the earlier overlay was
    // ended.
    if (window == nullptr)
        return;
    HUD_ = ProgressHUD::showHUDAddedTo(*window, true);
    HUD_->setLabelText(text);
    // Hidden without animation but still held, so isShowing() stays true and mayStartRequest turns
    // new requests away.
    if (!shown)
        HUD_->hide(false);
}

void ProgressOverlay::showPanel(platform::ui::View& parent, const std::string& title,
                                const std::string& details, double seconds) {
    if (HUD_)
        endProgress();
    HUD_ = ProgressHUD::showHUDAddedTo(parent, true);
    HUD_->setMode(ProgressHUDMode::Text);
    HUD_->setLabelText(title);
    HUD_->setDetailsLabelText(details);
    HUD_->setRemoveFromSuperViewOnHide(true);
    HUD_->hideAfterDelay(true, seconds);
}

void ProgressOverlay::endProgress() {
    if (!HUD_)
        return;
    // Removed from its view before the pointer goes, so no hide delay is waited for.
    HUD_->removeFromSuperview();
    HUD_.reset();
}

void ProgressOverlay::endProgressWithMessage(const std::string& text) {
    if (!HUD_)
        return;
    HUD_->setLabelText(text);
    // Removal on hide is what takes this HUD off its view after the 3 seconds, since HUD_ stops
    // tracking it below.
    HUD_->setRemoveFromSuperViewOnHide(true);
    HUD_->hideAfterDelay(true, 3.0);
    // Forgotten at once: a new overlay may show while this one counts down.
    HUD_.reset();
}

}  // namespace service
