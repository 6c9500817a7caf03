#pragma once
// A view whose subviews lie on a content area larger than itself, shown from an offset.

#include <functional>

#include "platform/ui/view.h"

namespace platform::ui {

class ScrollView : public View {
  public:
    using View::View;
    const char* kind() const override { return "scroll"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return contentOffset_; }
    void setContentOffset(Point offset, bool animated = false);

    // touchesBegan:withEvent: for a touch on the background, not on a subview that takes
    // touches.
    void setBackgroundTapAction(std::function<void()> action);
    // A user's tap on the background.
    void userDidTapBackground();

  private:
    Size contentSize_;
    Point contentOffset_;
    std::function<void()> backgroundTapAction_;
};

}  // namespace platform::ui
