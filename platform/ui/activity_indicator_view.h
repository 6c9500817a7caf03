#pragma once
// The turning wheel that says work is under way; hidden while stopped when it hides then.

#include <functional>

#include "platform/ui/view.h"

namespace platform::ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
  public:
    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White, Rect frame = {});
    const char* kind() const override { return "spinner"; }

    ActivityIndicatorViewStyle style() const { return style_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();

  private:
    friend class NavigationItem;
    void changed();

    ActivityIndicatorViewStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    // Set while a navigation bar shows it as an item's custom view: its bar redraws.
    std::function<void()> barChanged_;
};

}  // namespace platform::ui
