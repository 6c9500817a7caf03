#pragma once
// The ways a screen tells the user something: the internet test, the one-button alert,
// the transient notice and the screen's progress overlay.

#include <memory>
#include <string>

#include "platform/ui/progress_hud.h"

namespace service {

// YES when the internet is reachable by Wi-Fi or by the cellular network, as of now.
bool isInternetAvailable();

// An alert with `title`, `message` and the single button "OK".
void showAlert(const std::string& title, const std::string& message);

// A text-only notice over `view`, 150 points below its centre, gone after 3 seconds.
void showNotice(platform::ui::View& view, const std::string& message);

// The activity overlay's completion notice: `message` in the middle of `view`, without a
// spinner, gone after 1 second.
void showCompletionNotice(platform::ui::View& view, const std::string& message);

// A screen's progress overlay (its HUD field), placed over the whole window.
class ProgressOverlay {
  public:
    ProgressOverlay() = default;
    ProgressOverlay(const ProgressOverlay&) = delete;
    ProgressOverlay& operator=(const ProgressOverlay&) = delete;
    ~ProgressOverlay();

    void showProgress(const std::string& text);
    // The same over `view` only: what lies outside it (the navigation bar above a screen's
    // view) stays within the user's reach.
    void showProgress(platform::ui::View& view, const std::string& text);
    // A spinner with `text`; made but kept hidden unless `shown`, so it still marks the
    // screen busy during quiet work.
    void startActivity(const std::string& text, bool shown);
    // Removes the overlay at once.
    void endProgress();
    // Shows `text` on the overlay and hides it 3 seconds later; without an overlay, nothing.
    void endProgressWithMessage(const std::string& text);

    // A text panel with `title` and `details` over `parent`, hidden after `seconds`. It
    // becomes the overlay, so endProgress() and endProgressWithMessage() act on it.
    void showPanel(platform::ui::View& parent, const std::string& title, const std::string& details,
                   double seconds);

    bool isShowing() const { return HUD_ != nullptr; }
    platform::ui::ProgressHUD* hud() const { return HUD_.get(); }

  private:
    std::shared_ptr<platform::ui::ProgressHUD> HUD_;
};

}  // namespace service
