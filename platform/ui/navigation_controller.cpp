/*
 * Keeps a stack of screens, each pointing back at this controller, and shows only the top screen's
 * view inside its own, framed below the bar. Push and pop send the outgoing and incoming screens
 * their will-appearance calls, swap the views, then send the did-appearance calls and mark the
 * view for redraw. Popped screens lose their back pointer, have their scope cancelled and are
 * released on a later run-loop turn. The controller's own appearance calls are forwarded to the
 * top screen.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/ui/change_tracker.h"

namespace platform::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : ViewController("") {
    // A null root leaves the stack empty: topViewController is then nullptr, and the appearance
    // and layout methods do nothing.
    if (!root)
        return;
    root->navigationController_ = this;
    stack_.push_back(std::move(root));
}

NavigationController::~NavigationController() {
    // Screens that outlive the stack keep no pointer to it.
    for (const auto& controller : stack_)
        controller->navigationController_ = nullptr;
}

std::shared_ptr<View> NavigationController::loadView() {
    return std::make_shared<View>(Rect{0, 0, env().device.screenWidth, env().device.screenHeight});
}

void NavigationController::viewWillAppear(bool animated) {
    if (auto* top = topViewController()) {
        top->beginAppearance(true, animated);
        showTopView();
    }
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto* top = topViewController())
        top->endAppearance(true, animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto* top = topViewController())
        top->beginAppearance(false, animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto* top = topViewController())
        top->endAppearance(false, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
    // Null controllers and ones already on the stack are ignored, so a screen is never on it
    // twice.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end())
        return;
    ViewController* old = topViewController();
    controller->navigationController_ = this;
    stack_.push_back(controller);
    // Loads the new screen's view first; showTopView dereferences it.
    controller->view();
    if (old != nullptr)
        old->beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    if (old != nullptr && old->view_)
        old->view_->removeFromSuperview();
    showTopView();
    if (old != nullptr)
        old->endAppearance(false, animated);
    controller->endAppearance(true, animated);
    view().setNeedsDisplay();
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped; with fewer than two screens this returns nullptr.
    if (stack_.size() < 2)
        return nullptr;
    return popToDepth(stack_.size() - 1, animated).back();
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    popToDepth(1, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToDepth(std::size_t depth,
                                                                              bool animated) {
    // Depth 0 would leave no top, and a depth at or above the size pops nothing; both return an
    // empty list.
    if (depth == 0 || stack_.size() <= depth)
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + depth, stack_.end());
    stack_.resize(depth);
    // Example: four screens popped to depth 1 give three popped, in stack order; only the former
    // top (the fourth) and the root get appearance calls, the screens between get none.
    ViewController* old = popped.back().get();
    ViewController* top = stack_.back().get();
    old->beginAppearance(false, animated);
    top->beginAppearance(true, animated);
    for (const auto& controller : popped) {
        if (controller->view_)
            controller->view_->removeFromSuperview();
        controller->navigationController_ = nullptr;
    }
    showTopView();
    old->endAppearance(false, animated);
    top->endAppearance(true, animated);
    view().setNeedsDisplay();
    // Cancelling comes after all view and appearance work, so nothing popped is called back once
    // the stack has settled.
    for (const auto& controller : popped) {
        // Off the stack, a screen's requests and scheduled work end now, not when it is
        // released: an answer must never reach a screen that has left.
        controller->scope().cancelAll();
        releaseLater(controller);
    }
    return popped;
}

void NavigationController::showTopView() {
    View& host = view();
    const auto& topView = stack_.back()->view_;
    // Adding only when not already there lets layout changes call this without re-adding the view.
    if (topView->superview() != &host)
        host.addSubview(topView);
    viewWillLayoutSubviews();
}

Rect NavigationController::contentFrame() const {
    // Example: bounds 320 by 480 with the bar shown give y 44 and height 436; max keeps bounds
    // shorter than the bar at height 0.
    Rect frame = view_ ? view_->bounds() : Rect{};
    const ViewController* top = topViewController();
    if (top != nullptr && !barHidden_ && !top->extendsUnderTopBar()) {
        frame.y += kBarHeight;
        frame.height = std::max(0.0, frame.height - kBarHeight);
    }
    return frame;
}

void NavigationController::viewWillLayoutSubviews() {
    ViewController* top = topViewController();
    // Frames the top view only while it is in this controller's view, so a view not shown is left
    // alone.
    if (top == nullptr || !top->view_ || top->view_->superview() != view_.get())
        return;
    top->view_->setFrame(contentFrame());
    top->viewWillLayoutSubviews();
}

void NavigationController::releaseLater(std::shared_ptr<ViewController> controller) {
    // The popped screen may be the one whose code is running now; it goes when that returns.
    env().runLoop->schedule(0, [controller]() mutable { controller.reset(); });
}

ViewController* NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* visible =
        presentedViewController() != nullptr ? presentedViewController() : topViewController();
    // Follows the chain of modal presentations down to the last one.
    while (visible != nullptr && visible->presentedViewController() != nullptr) {
        visible = visible->presentedViewController();
    }
    return visible;
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    // Redraws and re-frames only when storeIfChanged reports a change and the view is loaded;
    // before loading, the stored flag takes effect at the first layout.
    if (storeIfChanged(barHidden_, hidden) && isViewLoaded()) {
        view().setNeedsDisplay();
        viewWillLayoutSubviews();
    }
}

}  // namespace platform::ui
