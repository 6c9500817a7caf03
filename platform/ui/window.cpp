#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"

namespace platform::ui {
namespace {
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
    auto old = std::move(root_);
    root_ = std::move(controller);
    setNeedsDisplay();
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
    const bool wasKey = isKeyWindow();
    key = this;
    setHidden(false);
    if (!wasKey)
        showRoot();
}

void Window::showRoot() {
    if (!root_)
        return;
    root_->beginAppearance(true, false);
    addSubview(root_->view().shared_from_this());
    root_->endAppearance(true, false);
}

bool Window::isKeyWindow() const {
    return key == this;
}

Window* Window::keyWindow() {
    return key;
}

ViewController* Window::visibleViewController() const {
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
    if (!alert || std::find(alerts_.begin(), alerts_.end(), alert) != alerts_.end())
        return;
    alerts_.push_back(std::move(alert));
    setNeedsDisplay();
}

std::shared_ptr<AlertView> Window::removeAlert(const AlertView& alert) {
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
