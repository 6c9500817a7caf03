// The window's size and orientation: where a screen's view lies on the stack, turning the
// window under the application's orientation rule, the layout pass the screens hear, and
// subviews that follow their superview's size.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

// What the screen saw at each layout pass: its view's frame and the orientation.
struct Pass {
    // The view's frame at the moment of the pass.
    Rect frame;
    InterfaceOrientation orientation;
    // Defaulted equality lets EXPECT_EQ compare whole lists of passes.
    bool operator==(const Pass&) const = default;
};

class LayoutRecorder : public ViewController {
  public:
    // True puts the view under the 44-point bar; false starts it below the bar.
    explicit LayoutRecorder(bool extendsUnderTopBar = true) : ViewController("") {
        setExtendsUnderTopBar(extendsUnderTopBar);
    }
    std::string screenName() const override { return "LayoutRecorder"; }
    // One entry per layout pass, so tests count passes as well as frames.
    void viewWillLayoutSubviews() override {
        passes.push_back({view().frame(), interfaceOrientation()});
    }
    std::vector<Pass> take() { return std::exchange(passes, {}); }

    std::vector<Pass> passes;
};

// Answers the orientation query as told (nullopt: does not answer it).
class RuleDelegate : public ApplicationDelegate {
  public:
    // A nullopt rule leaves the application's default, which the cases show allows both landscape
    // sides but not upside down.
    explicit RuleDelegate(std::optional<int> rule) : rule_(rule) {}
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions&) override { return true; }
    std::optional<int> applicationSupportedInterfaceOrientationsForWindow(Window&) override {
        return rule_;
    }
    Window* window() const override { return window_.get(); }

  private:
    std::optional<int> rule_;
    // Application reaches the window through window(); it is 320 by 568, upright.
    std::unique_ptr<Window> window_ = std::make_unique<Window>(Rect{0, 0, 320, 568});
};

constexpr auto Portrait = InterfaceOrientation::Portrait;
constexpr auto UpsideDown = InterfaceOrientation::PortraitUpsideDown;
constexpr auto LandscapeLeft = InterfaceOrientation::LandscapeLeft;
constexpr auto LandscapeRight = InterfaceOrientation::LandscapeRight;

class OrientationTest : public UiTest {
  protected:
    // Each call builds a new stack and makes it the window's root.
    void show(std::shared_ptr<LayoutRecorder> root) {
        navigation = std::make_shared<NavigationController>(std::move(root));
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }

    Window window{{0, 0, 320, 568}};
    std::shared_ptr<NavigationController> navigation;
};

// The screen starts below the bar only when it does not extend under it and the bar shows: 44
// down, 568 − 44 = 524 high.
TEST_F(OrientationTest, AScreenLiesBelowTheBarOnlyWhenItAsksAndTheBarShows) {
    struct Case {
        bool extendsUnderTopBar;
        bool barHidden;
        Rect frame;
    };
    for (const Case& c :
         {Case{true, false, {0, 0, 320, 568}}, Case{false, false, {0, 44, 320, 524}},
          Case{false, true, {0, 0, 320, 568}}}) {
        auto screen = std::make_shared<LayoutRecorder>(c.extendsUnderTopBar);
        show(screen);
        navigation->setNavigationBarHidden(c.barHidden);
        EXPECT_EQ(screen->view().frame(), c.frame) << c.extendsUnderTopBar << " " << c.barHidden;
        // Hiding the bar lays the screen out again, so the last pass has the final frame.
        EXPECT_EQ(screen->passes.back().frame, c.frame);
    }
}

// A screen is laid out when it is pushed, when it changes setExtendsUnderTopBar, and, if it was
// covered during a resize, when it shows again.
TEST_F(OrientationTest, ShownScreensGetTheirFrameOnPushPopAndWhenTheyChangeTheirMind) {
    auto root = std::make_shared<LayoutRecorder>(false);
    show(root);
    EXPECT_EQ(root->take(), (std::vector<Pass>{{{0, 44, 320, 524}, Portrait}}));

    auto pushed = std::make_shared<LayoutRecorder>(true);
    navigation->pushViewController(pushed, false);
    EXPECT_EQ(pushed->take(), (std::vector<Pass>{{{0, 0, 320, 568}, Portrait}}));
    pushed->setExtendsUnderTopBar(false);
    EXPECT_EQ(pushed->take(), (std::vector<Pass>{{{0, 44, 320, 524}, Portrait}}));

    // Turned while under another screen, the root hears of it when it shows again.
    window.setBounds({568, 320});
    // The root is covered, so it gets no pass while the window turns.
    EXPECT_TRUE(root->take().empty());
    navigation->popViewControllerAnimated(false);
    // One pass on showing again: 568 wide and 320 − 44 = 276 high, landscape.
    EXPECT_EQ(root->take(), (std::vector<Pass>{{{0, 44, 568, 276}, LandscapeLeft}}));
}

// The shape of the new size sets the orientation: wider than tall is LandscapeLeft, square or
// taller is Portrait. The stack's view always fills the window, and an unchanged size gives no
// pass.
TEST_F(OrientationTest, ANewSizeSetsTheOrientationAndLaysOutTheVisibleScreen) {
    auto screen = std::make_shared<LayoutRecorder>(false);
    show(screen);
    screen->take();
    struct Step {
        Size size;
        InterfaceOrientation orientation;
        std::vector<Pass> passes;
    };
    const Step steps[] = {
        {{568, 320}, LandscapeLeft, {{{0, 44, 568, 276}, LandscapeLeft}}},
        {{600, 300}, LandscapeLeft, {{{0, 44, 600, 256}, LandscapeLeft}}},
        {{600, 300}, LandscapeLeft, {}},  // the same size: nothing to lay out
        {{300, 300}, Portrait, {{{0, 44, 300, 256}, Portrait}}},
        {{320, 568}, Portrait, {{{0, 44, 320, 524}, Portrait}}},
    };
    for (const Step& step : steps) {
        window.setBounds(step.size);
        EXPECT_EQ(window.bounds(), (Rect{0, 0, step.size.width, step.size.height}));
        EXPECT_EQ(window.interfaceOrientation(), step.orientation);
        EXPECT_EQ(navigation->view().frame(), window.bounds());
        EXPECT_EQ(screen->take(), step.passes) << step.size.width << "x" << step.size.height;
    }
}

// A resize that stays wider than tall keeps LandscapeRight rather than going back to
// LandscapeLeft.
TEST_F(OrientationTest, AResizeThatStaysLandscapeKeepsTheSide) {
    show(std::make_shared<LayoutRecorder>());
    ASSERT_TRUE(window.rotate(LandscapeRight));
    window.setBounds({700, 400});
    EXPECT_EQ(window.interfaceOrientation(), LandscapeRight);
}

// A presented screen gets the whole window even with extendsUnderTopBar false, since no bar lies
// over it, and is laid out again when the window turns.
TEST_F(OrientationTest, APresentedScreenCoversTheTurnedWindow) {
    show(std::make_shared<LayoutRecorder>());
    auto player = std::make_shared<LayoutRecorder>(false);
    navigation->presentViewController(player, false);
    EXPECT_EQ(player->take(), (std::vector<Pass>{{{0, 0, 320, 568}, Portrait}}));
    window.setBounds({568, 320});
    EXPECT_EQ(player->take(), (std::vector<Pass>{{{0, 0, 568, 320}, LandscapeLeft}}));
}

// rotate reports whether it turned; a refused turn leaves Portrait, the 320 by 568 bounds and no
// pass. A landscape turn swaps the bounds to 568 by 320.
TEST_F(OrientationTest, RotationFollowsTheApplicationsRule) {
    struct Case {
        const char* name;
        std::optional<int> rule;
        InterfaceOrientation wanted;
        bool turns;
    };
    const Case cases[] = {
        {"default, landscape", std::nullopt, LandscapeLeft, true},
        {"default, other side", std::nullopt, LandscapeRight, true},
        {"default, upside down", std::nullopt, UpsideDown, false},
        {"portrait only", kOrientationMaskPortrait, LandscapeLeft, false},
        {"all but upside down", kOrientationMaskAllButUpsideDown, LandscapeRight, true},
        {"left only", kOrientationMaskLandscapeLeft, LandscapeRight, false},
        {"upside down allowed", kOrientationMaskPortraitUpsideDown, UpsideDown, true},
    };
    for (const Case& c : cases) {
        // A fresh application and window per case, so one rule never affects the next.
        Application application(std::make_unique<RuleDelegate>(c.rule));
        Window& window = *application.window();
        auto screen = std::make_shared<LayoutRecorder>(false);
        window.setRootViewController(std::make_shared<NavigationController>(screen));
        window.makeKeyAndVisible();
        screen->take();

        EXPECT_EQ(window.rotate(c.wanted), c.turns) << c.name;
        EXPECT_EQ(window.interfaceOrientation(), c.turns ? c.wanted : Portrait) << c.name;
        const bool landscape = c.turns && isLandscape(c.wanted);
        EXPECT_EQ(window.bounds(), landscape ? (Rect{0, 0, 568, 320}) : (Rect{0, 0, 320, 568}))
            << c.name;
        // Upside down keeps the bounds but still gives one pass when allowed.
        EXPECT_EQ(screen->take().size(), c.turns ? 1u : 0u) << c.name;
        if (landscape) {
            EXPECT_EQ(screen->view().frame(), (Rect{0, 44, 568, 276})) << c.name;
            // Back upright is always allowed where the rule allows portrait.
            EXPECT_TRUE(window.rotate(Portrait)) << c.name;
            EXPECT_EQ(window.bounds(), (Rect{0, 0, 320, 568})) << c.name;
        }
    }
}

// The superview grows from 320 × 480 to 360 × 500, by 40 × 20. A flexible left margin alone takes
// all 40 (x 10 to 50); both margins split it (x 30); with a flexible width the width takes all 40
// and the margin none. A flexible bottom margin changes nothing visible.
TEST(Autoresizing, FlexiblePartsTakeTheChangeOfTheSuperviewsSize) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect after;  // the subview at {10, 20, 100, 50} once its superview grew by 40 x 20
    };
    const Case cases[] = {
        {"none", kAutoresizingNone, {10, 20, 100, 50}},
        {"width and height", kFlexibleWidth | kFlexibleHeight, {10, 20, 140, 70}},
        {"width over margins", kFlexibleLeftMargin | kFlexibleWidth, {10, 20, 140, 50}},
        {"left margin", kFlexibleLeftMargin, {50, 20, 100, 50}},
        {"both margins", kFlexibleLeftMargin | kFlexibleRightMargin, {30, 20, 100, 50}},
        {"top margin", kFlexibleTopMargin, {10, 40, 100, 50}},
        {"bottom margin", kFlexibleBottomMargin, {10, 20, 100, 50}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(Rect{0, 0, 320, 480});
        auto child = std::make_shared<View>(Rect{10, 20, 100, 50});
        auto grandchild = std::make_shared<View>(Rect{0, 0, 100, 50});
        grandchild->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        child->addSubview(grandchild);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);

        // The new origin has no effect; only the change of size is passed on.
        parent->setFrame({5, 5, 360, 500});
        EXPECT_EQ(child->frame(), c.after) << c.name;
        // The change goes on down the tree.
        EXPECT_EQ(grandchild->frame().size(), c.after.size()) << c.name;
        // Moving alone changes no size.
        parent->setFrame({0, 0, 360, 500});
        EXPECT_EQ(child->frame(), c.after) << c.name;
        // Back to the old size, back to the old frame.
        parent->setFrame({0, 0, 320, 480});
        // Shrinking back restores the exact frame, so the change is undone, not drifted.
        EXPECT_EQ(child->frame(), (Rect{10, 20, 100, 50})) << c.name;
    }
}

// Shrinking by 50 takes more than the child's 30, and the size stops at 0.
TEST(Autoresizing, ASizeNeverGoesBelowZero) {
    auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto child = std::make_shared<View>(Rect{0, 0, 30, 30});
    child->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    parent->addSubview(child);
    parent->setFrame({0, 0, 50, 50});
    EXPECT_EQ(child->frame(), (Rect{0, 0, 0, 0}));
}

}  // namespace
}  // namespace platform::ui
