/*
 * Stores the content size and offset for the host to draw and runs the background tap action;
 * setContentOffset ignores its animated flag, so offsets apply at once.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/change_tracker.h"

namespace platform::ui {

void ScrollView::setContentSize(Size size) {
    assignChanged(contentSize_, size);
}

void ScrollView::setContentOffset(Point offset, bool) {
    assignChanged(contentOffset_, offset);
}

void ScrollView::setBackgroundTapAction(std::function<void()> action) {
    backgroundTapAction_ = std::move(action);
}

void ScrollView::userDidTapBackground() {
    if (backgroundTapAction_)
        backgroundTapAction_();
}

}  // namespace platform::ui
