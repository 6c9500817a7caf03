// The window orientation rule: landscape only while a full-screen movie player is up.

#include <gtest/gtest.h>

#include "brands/brands.h"
#include "platform/ui/layout.h"
#include "tests/support/headless_app.h"

// Stand-ins named like the full-screen players the rule looks for by screen name.
class MPMoviePlayerViewController : public platform::ui::ViewController {
  public:
    MPMoviePlayerViewController() : ViewController("") {}
    std::string screenName() const override { return "MPMoviePlayerViewController"; }
};
class MPInlineVideoFullscreenViewController : public platform::ui::ViewController {
  public:
    MPInlineVideoFullscreenViewController() : ViewController("") {}
    std::string screenName() const override { return "MPInlineVideoFullscreenViewController"; }
};

namespace {

using namespace platform::ui;
using testing_support::HeadlessApp;

// A presented screen whose name matches neither player, showing that presenting something is not
// enough to widen the mask.
class PlainScreen : public platform::ui::ViewController {
  public:
    PlainScreen() : platform::ui::ViewController("") {}
    std::string screenName() const override { return "PlainScreen"; }
};

// The answer follows what is presented on the visible screen: portrait with nothing up, wider
// while a player is up.
TEST(OrientationRule, WendleAllowsLandscapeOnlyForAFullScreenPlayer) {
    HeadlessApp app(wendleBrand());
    app.launch();
    auto& window = app.window();
    auto& delegate = app.delegate();
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window),
              kOrientationMaskPortrait);

    auto* screen = app.visibleScreen();
    screen->presentViewController(std::make_shared<MPMoviePlayerViewController>(), false);
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window),
              kOrientationMaskAllButUpsideDown);
    screen->dismissViewControllerAnimated(false);
    app.advance(0.1);

    screen->presentViewController(std::make_shared<MPInlineVideoFullscreenViewController>(), false);
    // The inline full-screen player's name is the second name the rule accepts.
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window), 26);
    screen->dismissViewControllerAnimated(false);
    app.advance(0.1);

    screen->presentViewController(std::make_shared<PlainScreen>(), false);
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window), 2)
        << "any other presented screen keeps portrait";
}

// The answer is sampled from inside viewWillDisappear, while the dismissal is under way, to show
// that a player on its way out no longer counts.
TEST(OrientationRule, OnlyPortraitWhileThePlayerIsBeingDismissed) {
    class Player : public MPMoviePlayerViewController {
      public:
        AppDelegate* delegate = nullptr;
        std::optional<int> answer;
        // Asks the delegate about its own window at the moment the player starts to disappear;
        // answer stays empty if this callback never runs.
        void viewWillDisappear(bool) override {
            answer =
                delegate->applicationSupportedInterfaceOrientationsForWindow(*delegate->window());
        }
    };
    HeadlessApp app(wendleBrand());
    app.launch();
    auto player = std::make_shared<Player>();
    player->delegate = &app.delegate();
    app.visibleScreen()->presentViewController(player, false);
    // Up, it allows landscape: only its being dismissed can make the answer portrait.
    ASSERT_EQ(app.delegate().applicationSupportedInterfaceOrientationsForWindow(app.window()),
              kOrientationMaskAllButUpsideDown);
    app.visibleScreen()->dismissViewControllerAnimated(false);
    EXPECT_EQ(player->answer, kOrientationMaskPortrait);
}

// This brand's delegate gives no answer at all: std::nullopt, not a mask.
TEST(OrientationRule, TessaroDoesNotAnswerTheQuery) {
    HeadlessApp app(tessaroBrand());
    app.launch();
    EXPECT_EQ(app.delegate().applicationSupportedInterfaceOrientationsForWindow(app.window()),
              std::nullopt);
}

// For the brand that leaves the query unanswered, landscape turns are accepted and the window
// swaps width and height, 320 by 568 becoming 568 by 320, with the visible screen's view resized
// to match; upside down is refused.
TEST(OrientationRule, TheWindowTurnsWhereTheBrandAllowsIt) {
    HeadlessApp tessaro(tessaroBrand());
    tessaro.launch();
    EXPECT_TRUE(tessaro.window().rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(tessaro.window().bounds(), (Rect{0, 0, 568, 320}));
    EXPECT_EQ(tessaro.visibleScreen()->view().frame(), (Rect{0, 0, 568, 320}));
    EXPECT_FALSE(tessaro.window().rotate(InterfaceOrientation::PortraitUpsideDown));

    // The other brand refuses landscape until a full-screen player is presented; then the same
    // swap happens.
    HeadlessApp wendle(wendleBrand());
    wendle.launch();
    EXPECT_FALSE(wendle.window().rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(wendle.window().bounds(), (Rect{0, 0, 320, 568}));
    auto* screen = wendle.visibleScreen();
    screen->presentViewController(std::make_shared<MPMoviePlayerViewController>(), false);
    EXPECT_TRUE(wendle.window().rotate(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(wendle.window().bounds(), (Rect{0, 0, 568, 320}));
    // The player gone, the window turns back upright.
    screen->dismissViewControllerAnimated(false);
    // Dismissal alone brings the window back to portrait, with no rotate call, and restores the
    // screen's upright frame.
    EXPECT_EQ(wendle.window().interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(wendle.window().bounds(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(screen->view().frame(), (Rect{0, 0, 320, 568}));
}

// Layouts are built from their names at 320 by 568; each named content view must fill its root
// from the origin, whatever frame the root is given.
TEST(OrientationRule, FullSizeTablesAndMapsFollowTheirScreen) {
    HeadlessApp app(tessaroBrand());
    const std::pair<const char*, const char*> layouts[] = {
        {"MainMenuViewController", "mainMenuTBVw"},
        {"DevicesListViewController", "devicesTBVw"},
        {"iMapViewController", "devicesMapview"},
    };
    for (const auto& [layout, content] : layouts) {
        auto root = buildLayout(layout, {320, 568});
        View* view = root->findById(content);
        ASSERT_NE(view, nullptr) << layout;
        // Below the bar, then turned.
        root->setFrame({0, 44, 320, 524});
        // Below a 44-point bar the root is 568 - 44 = 524 high upright and 320 - 44 = 276 high
        // turned; the content takes the root's full size at 0,0 both times.
        EXPECT_EQ(view->frame(), (Rect{0, 0, 320, 524})) << layout;
        root->setFrame({0, 44, 568, 276});
        EXPECT_EQ(view->frame(), (Rect{0, 0, 568, 276})) << layout;
    }
    // The menu's device choice stays along the bottom of the turned menu.
    auto menu = buildLayout("MainMenuViewController", {320, 568});
    menu->setFrame({0, 44, 320, 524});
    // The picker panel keeps its height with its bottom edge on the root's bottom: upright its y
    // plus height is 524, turned its y is 276 minus that height and it spans the full 568 width,
    // as does the picker inside it.
    const Rect upright = menu->findById("devicesPickerPanel")->frame();
    EXPECT_EQ(upright.y + upright.height, 524);
    menu->setFrame({0, 44, 568, 276});
    const Rect turned = menu->findById("devicesPickerPanel")->frame();
    EXPECT_EQ(turned, (Rect{0, 276 - upright.height, 568, upright.height}));
    EXPECT_EQ(menu->findById("devices_picker")->frame().width, 568);
}

}  // namespace
