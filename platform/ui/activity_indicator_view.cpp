/*
 * Keeps the spinner's visibility in step with its animating and hides-when-stopped flags; a setter
 * that changes a flag recomputes visibility, asks for a redraw and tells a hosting navigation bar.
 */
#include "platform/ui/activity_indicator_view.h"

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style, Rect frame)
    : View(frame), style_(style) {
    // Starts hidden, which is what changed() computes for the defaults: hides when stopped, not
    // animating.
    setHidden(true);
}

void ActivityIndicatorView::changed() {
    setHidden(hidesWhenStopped_ && !animating_);
    setNeedsDisplay();
    if (barChanged_)
        barChanged_();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    if (storeIfChanged(hidesWhenStopped_, hides))
        changed();
}

void ActivityIndicatorView::startAnimating() {
    if (storeIfChanged(animating_, true))
        changed();
}

void ActivityIndicatorView::stopAnimating() {
    if (storeIfChanged(animating_, false))
        changed();
}

}  // namespace platform::ui
