#pragma once
// Screen controllers: a view loaded from a named layout, the lifecycle events, the
// navigation item, modal presentation, and a scope that ends with the controller.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scope.h"
#include "platform/ui/view.h"

namespace platform::ui {

class NavigationController;

enum class BarButtonSystemItem {
    None,
    Refresh,
    Trash,
    Done,
    Cancel,
    Add,
    Action,
    Info,           // the light info button, wrapped in an item
    FixedSpace,     // an empty gap of `width` points
    FlexibleSpace,  // an empty gap taking what is left
};
enum class BarButtonItemStyle { Plain, Bordered };

class ActivityIndicatorView;
class ViewController;

// An item of a navigation bar: a title, a system item, or a custom view (an activity
// indicator). Its changes show in the bar of the screen whose navigation item holds it.
class BarButtonItem {
  public:
    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, std::function<void()> action);
    BarButtonItem(BarButtonSystemItem systemItem, std::function<void()> action);
    // initWithCustomView:
    explicit BarButtonItem(std::shared_ptr<ActivityIndicatorView> customView);
    static std::shared_ptr<BarButtonItem> fixedSpace(double width = 0);

    std::string title;  // used when systemItem is None and there is no custom view
    BarButtonSystemItem systemItem = BarButtonSystemItem::None;
    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    double width = 0;  // a fixed space's width
    std::string identifier;
    std::function<void()> action;

    const std::shared_ptr<ActivityIndicatorView>& customView() const { return customView_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

  private:
    friend class NavigationItem;
    void changed() const;

    std::shared_ptr<ActivityIndicatorView> customView_;
    bool enabled_ = true;
    const ViewController* owner_ = nullptr;  // whose navigation item shows it
};

class NavigationItem {
  public:
    explicit NavigationItem(const ViewController& owner) : owner_(owner) {}
    ~NavigationItem();
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const {
        return right_;
    }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);

  private:
    void changed();
    void adopt(const std::shared_ptr<BarButtonItem>& item);

    const ViewController& owner_;
    std::string title_;
    bool hidesBackButton_ = false;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> left_;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
  public:
    // initWithNibName:bundle: — `nibName` names the layout the view is built from.
    explicit ViewController(std::string nibName);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The name dumps and scripts know the screen by; declared, so that renaming the
    // class never breaks a script.
    virtual std::string screenName() const = 0;
    const std::string& nibName() const { return nibName_; }

    // Loads the view on first use (the layout, then viewDidLoad).
    View& view();
    bool isViewLoaded() const { return view_ != nullptr; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // The view's bounds were set; the screen places what it lays out itself.
    virtual void viewWillLayoutSubviews() {}

    // The orientation of the window the view is in, else the key window's; portrait
    // without either.
    InterfaceOrientation interfaceOrientation() const;

    // Whether the view lies under the navigation bar (the default) or starts below it.
    bool extendsUnderTopBar() const { return extendsUnderTopBar_; }
    void setExtendsUnderTopBar(bool extends);

    const std::string& title() const { return navigationItem_.title(); }
    void setTitle(std::string title) { navigationItem_.setTitle(std::move(title)); }
    NavigationItem& navigationItem() { return navigationItem_; }

    // The stack this screen is on, or nullptr.
    NavigationController* navigationController() const { return navigationController_; }

    // Modal presentation (full-screen players). Presenting shows `controller` over this one.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated);
    void dismissViewControllerAnimated(bool animated);
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // What this controller schedules; cancelled when it is destroyed.
    Scope& scope() { return scope_; }

    // Fires the appearance events; used by containers (navigation stack, window).
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool appearing, bool animated);

    // Builds the view from the layout; a controller with its own code layout overrides it.
    virtual std::shared_ptr<View> loadView();

  private:
    friend class NavigationController;
    std::string nibName_;
    std::shared_ptr<View> view_;
    NavigationItem navigationItem_;
    NavigationController* navigationController_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingDismissed_ = false;
    bool extendsUnderTopBar_ = true;
    Scope scope_;
};

}  // namespace platform::ui
