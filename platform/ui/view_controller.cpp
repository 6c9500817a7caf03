#include "platform/ui/view_controller.h"

#include "platform/ui/navigation_controller.h"

#include "platform/environment.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/change_tracker.h"
#include "platform/ui/layout.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Tables load their data when they are first shown, before the screen hears it appeared.
void layoutTables(View& view) {
    if (auto* table = dynamic_cast<TableView*>(&view))
        table->layoutIfNeeded();
    // A copy: loading a table may add or remove views.
    auto subviews = view.subviews();
    for (const auto& subview : subviews)
        layoutTables(*subview);
}

// The view everything else hangs under: the window when the view is on screen.
View& topAncestor(View& view) {
    View* top = &view;
    while (top->superview() != nullptr)
        top = top->superview();
    return *top;
}

// The bar of the stack `controller` is on shows its item (a title also as the next screen's
// back button) and places its view.
void markBarOf(const ViewController& controller) {
    NavigationController* navigation = controller.navigationController();
    if (navigation != nullptr && navigation->isViewLoaded())
        navigation->view().setNeedsDisplay();
}

}  // namespace

void NavigationItem::setTitle(std::string title) {
    if (storeIfChanged(title_, std::move(title)))
        changed();
}
void NavigationItem::setHidesBackButton(bool hides) {
    if (storeIfChanged(hidesBackButton_, hides))
        changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    for (const auto& item : items)
        adopt(item);
    right_ = std::move(items);
    changed();
}
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    adopt(item);
    left_ = std::move(item);
    changed();
}

void NavigationItem::adopt(const std::shared_ptr<BarButtonItem>& item) {
    if (!item)
        return;
    item->owner_ = &owner_;
    if (item->customView_) {
        const ViewController* owner = &owner_;
        item->customView_->barChanged_ = [owner] { markBarOf(*owner); };
    }
}

NavigationItem::~NavigationItem() {
    // Items may outlive their screen in someone's hands; they no longer reach its bar.
    auto release = [](const std::shared_ptr<BarButtonItem>& item) {
        if (!item)
            return;
        item->owner_ = nullptr;
        if (item->customView_)
            item->customView_->barChanged_ = nullptr;
    };
    release(left_);
    for (const auto& item : right_)
        release(item);
}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style,
                             std::function<void()> action)
    : title(std::move(title)), style(style), action(std::move(action)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, std::function<void()> action)
    : systemItem(systemItem), action(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<ActivityIndicatorView> customView)
    : customView_(std::move(customView)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto item = std::make_shared<BarButtonItem>(BarButtonSystemItem::FixedSpace, nullptr);
    item->width = width;
    return item;
}

void BarButtonItem::setEnabled(bool enabled) {
    if (storeIfChanged(enabled_, enabled))
        changed();
}

void BarButtonItem::changed() const {
    if (owner_ != nullptr)
        markBarOf(*owner_);
}

void NavigationItem::changed() {
    markBarOf(owner_);
}

ViewController::ViewController(std::string nibName)
    : nibName_(std::move(nibName)), navigationItem_(*this) {}

void ViewController::setExtendsUnderTopBar(bool extends) {
    if (!storeIfChanged(extendsUnderTopBar_, extends))
        return;
    markBarOf(*this);
    if (navigationController_ != nullptr && navigationController_->topViewController() == this)
        navigationController_->viewWillLayoutSubviews();
}

ViewController::~ViewController() {
    // The view may outlive us in someone's hierarchy; it must not stay on screen.
    if (view_)
        view_->removeFromSuperview();
    if (presented_)
        presented_->presenting_ = nullptr;
}

View& ViewController::view() {
    if (!view_) {
        view_ = loadView();
        if (!view_)
            view_ = ViewController::loadView();
        viewDidLoad();
    }
    return *view_;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    // Not yet in a window (a screen lays out before its stack is shown): the key window's.
    const Window* window = view_ ? dynamic_cast<const Window*>(&topAncestor(*view_)) : nullptr;
    if (window == nullptr)
        window = Window::keyWindow();
    return window != nullptr ? window->interfaceOrientation() : InterfaceOrientation::Portrait;
}

std::shared_ptr<View> ViewController::loadView() {
    return buildLayout(nibName_, {env().device.screenWidth, env().device.screenHeight});
}

void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearance(bool appearing, bool animated) {
    if (appearing) {
        layoutTables(view());
        viewDidAppear(animated);
    } else {
        viewDidDisappear(animated);
    }
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated) {
    // A screen on a navigation stack presents through the stack, the root of its context.
    if (navigationController_ != nullptr) {
        navigationController_->presentViewController(std::move(controller), animated);
        return;
    }
    if (!controller || presented_)
        return;
    presented_ = controller;
    controller->presenting_ = this;
    controller->view();
    beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    View& top = topAncestor(view());
    top.addSubview(controller->view_);
    // Presented over everything: the whole window.
    controller->view_->setFrame(top.bounds());
    controller->viewWillLayoutSubviews();
    endAppearance(false, animated);
    controller->endAppearance(true, animated);
}

void ViewController::dismissViewControllerAnimated(bool animated) {
    // Asked of the presented screen, the dismissal is its presenter's to do.
    if (!presented_) {
        if (presenting_ != nullptr) {
            presenting_->dismissViewControllerAnimated(animated);
        } else if (navigationController_ != nullptr) {
            navigationController_->dismissViewControllerAnimated(animated);
        }
        return;
    }
    auto dismissed = presented_;
    dismissed->beingDismissed_ = true;
    dismissed->beginAppearance(false, animated);
    beginAppearance(true, animated);
    dismissed->view_->removeFromSuperview();
    presented_.reset();
    dismissed->presenting_ = nullptr;
    dismissed->endAppearance(false, animated);
    endAppearance(true, animated);
    dismissed->beingDismissed_ = false;
    // The orientation rule may have allowed the turn only for the screen that went.
    if (auto* window = dynamic_cast<Window*>(&topAncestor(view())))
        window->attemptRotationToAllowedOrientation();
    // Released at the next turn: the dismissal may come from the dismissed screen's code.
    env().runLoop->schedule(0, [dismissed]() mutable { dismissed.reset(); });
}

}  // namespace platform::ui
