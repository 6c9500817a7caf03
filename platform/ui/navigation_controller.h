#pragma once
// The navigation stack: push and pop with the appearance events. A popped screen is
// released at the next turn of the run loop, so a screen may pop itself from its own code.

#include <memory>
#include <vector>

#include "platform/ui/view_controller.h"

namespace platform::ui {

class NavigationController : public ViewController {
  public:
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    std::string screenName() const override { return "NavigationController"; }

    // The bar's height in points, as the hosts draw it.
    static constexpr double kBarHeight = 44;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const;
    // The top screen, or what it presents modally.
    ViewController* visibleViewController() const;

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden);

    // Where the top screen's view goes: the stack's bounds, less the bar when it shows and
    // the screen does not extend under it.
    Rect contentFrame() const;

    std::shared_ptr<View> loadView() override;
    // The stack's own appearance is passed on to the top screen.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Places the top screen's view in the content frame and has it lay out.
    void viewWillLayoutSubviews() override;

  private:
    // Pops down to `depth` screens: the old top disappears, the new top appears.
    std::vector<std::shared_ptr<ViewController>> popToDepth(std::size_t depth, bool animated);
    void showTopView();
    void releaseLater(std::shared_ptr<ViewController> controller);

    std::vector<std::shared_ptr<ViewController>> stack_;
    bool barHidden_ = false;
};

}  // namespace platform::ui
