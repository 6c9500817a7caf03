#pragma once
// The progress overlay: a box with a label (and detail text) over a view, with a
// spinner or text only, placed by margin and offset, hidden at once or after a delay.

#include <memory>
#include <string>

#include "platform/scope.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class ProgressHUDMode { Indeterminate, Text };

class ProgressHUD : public View {
  public:
    using View::View;
    const char* kind() const override { return "hud"; }

    // Makes a HUD the size of `view`, adds it on top of `view` and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return label_; }
    void setLabelText(std::string text);
    const std::string& detailsLabelText() const { return details_; }
    void setDetailsLabelText(std::string text);
    double margin() const { return margin_; }
    void setMargin(double margin);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    // A transient notice rather than a progress display; dumps tell the two apart.
    bool isNotice() const { return notice_; }
    void setNotice(bool notice) { notice_ = notice; }

    bool isShowing() const { return showing_; }
    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds on the run loop; a later hide or show overrides it.
    void hideAfterDelay(bool animated, double delay);

  private:
    void cancelPendingHide();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::string label_, details_;
    double margin_ = 20;
    double yOffset_ = 0;
    bool removeOnHide_ = false;
    bool notice_ = false;
    bool showing_ = false;
    Scope scope_;
    TaskId pendingHide_ = 0;
};

}  // namespace platform::ui
