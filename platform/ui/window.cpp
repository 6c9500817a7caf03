/*
 * Holds the single key window: a root controller whose view is placed and sent appearance events
 * only once the window is key, an orientation that follows resizes and rotations, and a queue of
 * alerts whose front is the one shown. The file-level key pointer is shared by all windows, and
 * setRootViewController may run before makeKeyAndVisible, which then shows the root. Resizes reach
 * the root and the presented screens through resize and layoutScreens.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace platform::ui {
namespace {
// The key window; cleared by that window's destructor, so keyWindow does not hand back a destroyed
// window.
Window* key = nullptr;
}

Window::Window(Rect bounds) : View(bounds) {
    setHidden(true);
}

Window::~Window() {
    if (key == this)
        key = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_)
        return;
    // The old root is held here so it stays alive through its disappearance events after root_
    // already names the new one.
    auto old = std::move(root_);
    root_ = std::move(controller);
    setNeedsDisplay();
    // Not key yet: makeKeyAndVisible shows the new root later, through showRoot.
    if (!isKeyWindow())
        return;
    // Already on screen: the new root replaces the old one at once.
    if (old) {
        old->beginAppearance(false, false);
        old->view().removeFromSuperview();
        old->endAppearance(false, false);
    }
    showRoot();
}

void Window::makeKeyAndVisible() {
    // On a window that is already key this only unhides it, so the root's view is not added or
    // sent appearance events twice.
    const bool wasKey = isKeyWindow();
    key = this;
    setHidden(false);
    if (!wasKey)
        showRoot();
}

void Window::showRoot() {
    if (!root_)
        return;
    // view() loads the view on first use; the appearance events bracket addSubview.
    root_->view().setFrame(bounds());
    root_->beginAppearance(true, false);
    addSubview(root_->view().shared_from_this());
    root_->endAppearance(true, false);
}

void Window::setBounds(Size size) {
    InterfaceOrientation orientation = orientation_;
    // Example: a portrait window resized to 800x600 turns LandscapeLeft; a LandscapeRight one
    // resized to 900x600 stays LandscapeRight.
    const bool landscape = size.width > size.height;
    if (landscape != isLandscape(orientation))
        orientation =
            landscape ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
    resize(size, orientation);
}

int Window::allowedOrientations() const {
    // The application's answer counts only for its own window; a lone window has the default.
    Application* application = Application::shared();
    return application != nullptr && application->window() == this
               ? application->supportedInterfaceOrientations()
               : kOrientationMaskAllButUpsideDown;
}

void Window::attemptRotationToAllowedOrientation() {
    const int allowed = allowedOrientations();
    // Already allowed: nothing turns. Otherwise the first orientation that rotate accepts, in the
    // order listed, wins.
    if ((allowed & orientationMask(orientation_)) != 0)
        return;
    for (auto orientation :
         {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
          InterfaceOrientation::LandscapeRight, InterfaceOrientation::PortraitUpsideDown}) {
        if (rotate(orientation))
            return;
    }
}

bool Window::rotate(InterfaceOrientation orientation) {
    if (orientation == orientation_)
        return true;
    if ((allowedOrientations() & orientationMask(orientation)) == 0)
        return false;
    Size size = frame().size();
    // Example: 320x480 portrait turned to LandscapeLeft becomes 480x320; LandscapeLeft to
    // LandscapeRight keeps its size.
    if (isLandscape(orientation) != isLandscape(orientation_))
        size = {size.height, size.width};
    resize(size, orientation);
    return true;
}

void Window::resize(Size size, InterfaceOrientation orientation) {
    if (size == frame().size() && orientation == orientation_)
        return;
    orientation_ = orientation;
    // The origin is kept; only the size changes.
    setFrame({frame().x, frame().y, size.width, size.height});
    setNeedsDisplay();
    layoutScreens();
}

void Window::layoutScreens() {
    // Lays out nothing before the root's view is loaded and placed in this window, and never loads
    // it here.
    if (!root_ || !root_->isViewLoaded() || root_->view().superview() != this)
        return;
    root_->view().setFrame(bounds());
    root_->viewWillLayoutSubviews();
    for (ViewController* presented = root_->presentedViewController(); presented != nullptr;
         presented = presented->presentedViewController()) {
        // A presented screen not placed directly in the window is skipped, but the walk goes on
        // down the chain past it.
        if (!presented->isViewLoaded() || presented->view().superview() != this)
            continue;
        presented->view().setFrame(bounds());
        presented->viewWillLayoutSubviews();
    }
}

bool Window::isKeyWindow() const {
    return key == this;
}

Window* Window::keyWindow() {
    return key;
}

ViewController* Window::visibleViewController() const {
    // A navigation root decides by itself; screens presented on the root are then not walked here.
    if (auto* navigation = dynamic_cast<NavigationController*>(root_.get())) {
        return navigation->visibleViewController();
    }
    ViewController* visible = root_.get();
    while (visible != nullptr && visible->presentedViewController() != nullptr) {
        visible = visible->presentedViewController();
    }
    return visible;
}

void Window::enqueueAlert(std::shared_ptr<AlertView> alert) {
    // A null or already queued alert is ignored, so each alert is queued at most once.
    if (!alert || std::find(alerts_.begin(), alerts_.end(), alert) != alerts_.end())
        return;
    alerts_.push_back(std::move(alert));
    setNeedsDisplay();
}

std::shared_ptr<AlertView> Window::removeAlert(const AlertView& alert) {
    // Matched by address; nullptr when the alert is not queued.
    auto it = std::find_if(alerts_.begin(), alerts_.end(),
                           [&](const auto& queued) { return queued.get() == &alert; });
    if (it == alerts_.end())
        return nullptr;
    auto removed = std::move(*it);
    alerts_.erase(it);
    setNeedsDisplay();
    return removed;
}

}  // namespace platform::ui
