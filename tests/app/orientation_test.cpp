// The window orientation rule: landscape only while a full-screen movie player is up.

#include <gtest/gtest.h>

#include "brands/brands.h"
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

class PlainScreen : public platform::ui::ViewController {
  public:
    PlainScreen() : platform::ui::ViewController("") {}
    std::string screenName() const override { return "PlainScreen"; }
};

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
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window), 26);
    screen->dismissViewControllerAnimated(false);
    app.advance(0.1);

    screen->presentViewController(std::make_shared<PlainScreen>(), false);
    EXPECT_EQ(delegate.applicationSupportedInterfaceOrientationsForWindow(window), 2)
        << "any other presented screen keeps portrait";
}

TEST(OrientationRule, OnlyPortraitWhileThePlayerIsBeingDismissed) {
    class Player : public MPMoviePlayerViewController {
      public:
        AppDelegate* delegate = nullptr;
        std::optional<int> answer;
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

TEST(OrientationRule, TessaroDoesNotAnswerTheQuery) {
    HeadlessApp app(tessaroBrand());
    app.launch();
    EXPECT_EQ(app.delegate().applicationSupportedInterfaceOrientationsForWindow(app.window()),
              std::nullopt);
}

}  // namespace
