/*
 * Implements the retained view tree and its widgets: every setter goes through assignChanged,
 * which marks the view in ChangeQueue only when the stored value actually differs. Tree edits mark
 * the parent kChildrenChanged and an inserted view kSubtreeChanged. setFrame drives autoresizing
 * recursively: a size change moves flexible subviews, whose own setFrame repeats the walk, and
 * then calls sizeDidChange. Focus is one file-level TextField pointer shared by every field.
 * Actions are copied before running so a callback may destroy or replace its owner.
 */
#include "platform/ui/view.h"

#include <algorithm>

namespace platform::ui {

View::~View() {
    ChangeQueue::forget(*this);
    // Subviews can outlive this view through other shared_ptr owners; clearing their back pointer
    // keeps superview() and isVisibleWithin from reaching a destroyed parent.
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
}

void View::setNeedsDisplay() {
    ChangeQueue::mark(*this, kNodeChanged);
}

void View::setFrame(Rect frame) {
    const Size old = frame_.size();
    assignChanged(frame_, frame);
    // Only a size change lays out subviews; a pure move with the same width and height just stores
    // the frame. For example, going from 100x50 to 120x50 gives dw = 20 and dh = 0 below.
    if (frame_.size() != old) {
        resizeSubviews(old);
        sizeDidChange(old);
    }
}

namespace {

// One axis of a subview's frame after its superview grew by `delta`: a flexible size takes
// it all, else flexible margins share it.
void follow(double& origin, double& length, double delta, bool flexibleBefore, bool flexibleLength,
            bool flexibleAfter) {
    // With delta 20: a flexible width of 80 becomes 100, and a width of 10 with delta -30 clamps
    // to 0. With both margins flexible the origin moves 10, keeping the view centred; with only
    // the left margin flexible it moves 20, keeping the right gap. With only the right margin
    // flexible, or nothing flexible, the view stays put.
    if (flexibleLength) {
        length = std::max(0.0, length + delta);
    } else if (flexibleBefore) {
        origin += flexibleAfter ? delta / 2 : delta;
    }
}

}  // namespace

void View::resizeSubviews(Size old) {
    const double dw = frame_.width - old.width, dh = frame_.height - old.height;
    // A copy: a subview's new frame may make its owner rearrange this view's subviews.
    const auto subviews = subviews_;
    for (const auto& subview : subviews) {
        const unsigned mask = subview->autoresizingMask_;
        // Skipping these avoids a setFrame call for views that do not follow their superview.
        if (mask == kAutoresizingNone)
            continue;
        Rect frame = subview->frame_;
        follow(frame.x, frame.width, dw, mask & kFlexibleLeftMargin, mask & kFlexibleWidth,
               mask & kFlexibleRightMargin);
        follow(frame.y, frame.height, dh, mask & kFlexibleTopMargin, mask & kFlexibleHeight,
               mask & kFlexibleBottomMargin);
        // A changed size here recurses into the subview's own resizeSubviews and sizeDidChange.
        subview->setFrame(frame);
    }
}
// Setting the same tag again marks nothing, as with every assignChanged setter below.
void View::setTag(int tag) {
    assignChanged(tag_, tag);
}
void View::setIdentifier(std::string identifier) {
    assignChanged(identifier_, std::move(identifier));
}
void View::setHidden(bool hidden) {
    assignChanged(hidden_, hidden);
}
void View::setAlpha(double alpha) {
    assignChanged(alpha_, alpha);
}
void View::setBackgroundColor(Color color) {
    assignChanged(backgroundColor_, color);
}
void View::setCornerRadius(double radius) {
    assignChanged(cornerRadius_, radius);
}
void View::setUserInteractionEnabled(bool enabled) {
    assignChanged(userInteractionEnabled_, enabled);
}

void View::addSubview(std::shared_ptr<View> view) {
    insertSubviewAt(std::move(view), subviews_.size());
}

void View::insertSubviewAt(std::shared_ptr<View> view, std::size_t index) {
    // A null view or the view itself is ignored, so a view is never its own child.
    if (!view || view.get() == this)
        return;
    // `view` holds its own reference, so leaving the old parent cannot destroy it.
    view->removeFromSuperview();
    view->superview_ = this;
    ChangeQueue::mark(*view, kSubtreeChanged);
    // An index past the end appends: with 3 subviews, index 10 inserts at position 3.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), std::move(view));
    ChangeQueue::mark(*this, kChildrenChanged);
}

void View::removeFromSuperview() {
    if (superview_ == nullptr)
        return;
    // The parent may hold the last reference; keep the view alive until we are done here.
    auto self = shared_from_this();
    auto& siblings = superview_->subviews_;
    // superview_ is set only by insertSubviewAt, which also inserts the view, so the search finds
    // it.
    siblings.erase(std::find(siblings.begin(), siblings.end(), self));
    ChangeQueue::mark(*superview_, kChildrenChanged);
    // Cleared last, because the mark above still needs the parent.
    superview_ = nullptr;
}

void View::bringSubviewToFront(View& view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& subview) { return subview.get() == &view; });
    if (it == subviews_.end())
        return;
    // The rotation moves the view to the end, the frontmost place, and keeps the others in order:
    // [a, b, c] with a brought forward becomes [b, c, a].
    std::rotate(it, it + 1, subviews_.end());
    ChangeQueue::mark(*this, kChildrenChanged);
}

View* View::viewWithTag(int tag) {
    // Pre-order and first match wins. Tags default to 0, so viewWithTag(0) on an untagged root
    // returns the root itself.
    if (tag_ == tag)
        return this;
    for (const auto& subview : subviews_) {
        if (View* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

View* View::findById(std::string_view identifier) {
    // Pre-order and first match wins, so a duplicate identifier deeper or later in the tree is
    // never returned.
    if (identifier_ == identifier)
        return this;
    for (const auto& subview : subviews_) {
        if (View* found = subview->findById(identifier))
            return found;
    }
    return nullptr;
}

bool View::isVisibleWithin(const View& root) const {
    // Checks this view and each ancestor up to and including root. Hidden views above root are not
    // consulted, and a chain that never meets root counts as not visible.
    for (const View* view = this; view != nullptr; view = view->superview_) {
        if (view->hidden_)
            return false;
        if (view == &root)
            return true;
    }
    return false;
}

void Label::setText(std::string text) {
    assignChanged(text_, std::move(text));
}
void Label::setTextAlignment(TextAlignment alignment) {
    assignChanged(alignment_, alignment);
}
void Label::setTextColor(Color color) {
    assignChanged(textColor_, color);
}
void Label::setFontSize(double size) {
    assignChanged(fontSize_, size);
}
void Label::setBold(bool bold) {
    assignChanged(bold_, bold);
}
void Label::setNumberOfLines(int lines) {
    assignChanged(numberOfLines_, lines);
}
void Label::setMinimumFontSize(double size) {
    assignChanged(minimumFontSize_, size);
}
void Label::setToolTip(std::string text) {
    assignChanged(toolTip_, std::move(text));
}

namespace {
constexpr auto kNormal = static_cast<std::size_t>(ControlState::Normal);
// The enum value indexes the three per-state arrays; kNormal is slot 0.
std::size_t slot(ControlState state) {
    return static_cast<std::size_t>(state);
}
}  // namespace

std::string Button::title(ControlState state) const {
    const auto& own = titles_[slot(state)];
    // An empty title for a state falls back to the Normal title, so setting "" for Highlighted
    // shows the Normal title again.
    return own.empty() ? titles_[kNormal] : own;
}

void Button::setTitle(std::string title, ControlState state) {
    assignChanged(titles_[slot(state)], std::move(title));
}

Color Button::titleColor(ControlState state) const {
    // An unset state shows the normal colour once that is set, else its own default.
    const auto i = slot(state);
    // If only Normal has been set to red, Disabled also returns red instead of its gray default.
    // Until Normal is set, every state returns its own array entry.
    return !titleColorSet_[i] && titleColorSet_[kNormal] ? titleColors_[kNormal] : titleColors_[i];
}

void Button::setTitleColor(Color color, ControlState state) {
    const auto i = slot(state);
    // Setting a state to its default colour still records it as set, which stops that state from
    // falling back to Normal.
    if (titleColorSet_[i] && titleColors_[i] == color)
        return;
    titleColorSet_[i] = true;
    titleColors_[i] = color;
    setNeedsDisplay();
}

void Button::setImageName(std::string name) {
    assignChanged(imageName_, std::move(name));
}
void Button::setTitleUnderlined(bool underlined) {
    assignChanged(titleUnderlined_, underlined);
}
void Button::setEnabled(bool enabled) {
    assignChanged(enabled_, enabled);
}
void Button::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

void Button::sendActionsForTouchUpInside() {
    // A disabled button, or one without an action, ignores the tap.
    if (!enabled_ || !action_)
        return;
    // A copy: the action may destroy this button (a screen popping itself).
    auto action = action_;
    action();
}

namespace {
// Shared by every TextField; the destructor clears it so it never names a destroyed field.
TextField* firstResponder = nullptr;
}

TextField::~TextField() {
    if (firstResponder == this)
        firstResponder = nullptr;
}

void TextField::setText(std::string text) {
    assignChanged(text_, std::move(text));
}
void TextField::setPlaceholder(std::string placeholder) {
    assignChanged(placeholder_, std::move(placeholder));
}
void TextField::setSecureTextEntry(bool secure) {
    assignChanged(secure_, secure);
}
void TextField::setKeyboardType(KeyboardType type) {
    assignChanged(keyboardType_, type);
}
void TextField::setReturnKeyType(ReturnKeyType type) {
    assignChanged(returnKeyType_, type);
}

bool TextField::isFirstResponder() const {
    return firstResponder == this;
}
TextField* TextField::currentFirstResponder() {
    return firstResponder;
}

bool TextField::becomeFirstResponder() {
    // Already focused: no delegate is asked again.
    if (isFirstResponder())
        return true;
    if (delegate_ != nullptr && !delegate_->textFieldShouldBeginEditing(*this))
        return false;
    // The old field resigns first, so its delegate hears did-end before this field's delegate
    // hears did-begin.
    if (firstResponder != nullptr)
        firstResponder->resignFirstResponder();
    firstResponder = this;
    setNeedsDisplay();
    if (delegate_ != nullptr)
        delegate_->textFieldDidBeginEditing(*this);
    return true;
}

void TextField::resignFirstResponder() {
    if (!isFirstResponder())
        return;
    // Cleared before the delegate call, so the delegate sees isFirstResponder() return false.
    firstResponder = nullptr;
    setNeedsDisplay();
    if (delegate_ != nullptr)
        delegate_->textFieldDidEndEditing(*this);
}

void TextField::userDidType(std::string text) {
    // A field that refuses the focus takes no typing either.
    if (!becomeFirstResponder())
        return;
    setText(std::move(text));
}

void TextField::userDidPressReturn() {
    // The answer only says whether to insert a line break, which a one-line field never does.
    if (delegate_ != nullptr)
        delegate_->textFieldShouldReturn(*this);
}

// With subviews [email field, password field, button], the email field gets nullptr because
// another field follows, and the password field gets the button. Hidden views and disabled buttons
// are skipped, and other kinds are passed over.
Button* formButtonAfter(TextField& field) {
    View* form = field.superview();
    if (form == nullptr)
        return nullptr;
    const auto& subviews = form->subviews();
    auto at = std::find_if(subviews.begin(), subviews.end(),
                           [&](const auto& subview) { return subview.get() == &field; });
    if (at == subviews.end())
        return nullptr;
    for (++at; at != subviews.end(); ++at) {
        if ((*at)->isHidden())
            continue;
        // A TextView is a TextField, so it also counts as a following entry.
        if (dynamic_cast<TextField*>(at->get()) != nullptr)
            return nullptr;  // not the last entry
        if (auto* button = dynamic_cast<Button*>(at->get());
            button != nullptr && button->isEnabled())
            return button;
    }
    return nullptr;
}

Button* panelButtonBeside(View& picker) {
    View* panel = picker.superview();
    if (panel == nullptr)
        return nullptr;
    // Scans the whole panel in subview order, so a qualifying button before the picker wins as
    // well.
    for (const auto& subview : panel->subviews()) {
        auto* button = dynamic_cast<Button*>(subview.get());
        if (button != nullptr && !button->isHidden() && button->isEnabled())
            return button;
    }
    return nullptr;
}

void ImageView::setImageName(std::string name) {
    assignChanged(imageName_, std::move(name));
}
void ImageView::setPicture(std::shared_ptr<const Picture> picture) {
    // The size comes from sentAt, the picture's size as sent, not the size it was decoded at.
    const Size size =
        picture ? Size{double(picture->sentAt().width), double(picture->sentAt().height)} : Size{};
    // Only a non-null picture that is a different pointer counts: setting the same picture again,
    // or null, leaves pictureCount_ unchanged.
    if (picture && picture != picture_)
        ++pictureCount_;
    assignChanged(picture_, std::move(picture));
    setImageSize(size);
}
void ImageView::setImageSize(Size size) {
    assignChanged(imageSize_, size);
}
void ImageView::setDoubleTapAction(std::function<void()> action) {
    doubleTapAction_ = std::move(action);
}
void ImageView::userDidDoubleTap() {
    // A copy: the action may replace it.
    if (auto action = doubleTapAction_)
        action();
}

}  // namespace platform::ui
