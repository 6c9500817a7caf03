#pragma once
// A view whose subviews lie on a content area larger than itself, shown from an offset.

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

  private:
    Size contentSize_;
    Point contentOffset_;
};

}  // namespace platform::ui
