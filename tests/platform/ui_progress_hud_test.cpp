/*
 * Checks the progress overlay against the virtual run loop. Shown on a screen, it covers the
 * screen's bounds and follows its resizes. A delayed hide removes and releases it once exactly its
 * delay has passed. A later show or hide overrides a pending delayed hide, and a destroyed overlay
 * leaves nothing scheduled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/progress_hud.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

class ProgressHUDTest : public UiTest {
  protected:
    // What a screen does to end its overlay with a message: hidden and removed 3 s later.
    std::weak_ptr<ProgressHUD> showCountingDown() {
        auto hud = ProgressHUD::showHUDAddedTo(screen, true);
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hideAfterDelay(true, 3.0);
        // Only a weak pointer leaves here, so the test keeps no overlay alive, and expiry shows
        // that nothing else does.
        return hud;
    }

    View screen{{10, 20, 320, 568}};
};

TEST_F(ProgressHUDTest, CoversTheViewAndGoesAfterItsDelay) {
    auto hud = showCountingDown();
    // The overlay takes the screen's bounds, not its frame: the origin is 0,0 although the screen
    // sits at 10,20.
    EXPECT_EQ(hud.lock()->frame(), (Rect{0, 0, 320, 568}));
    // A turned screen is still covered whole.
    screen.setFrame({10, 20, 568, 320});
    EXPECT_EQ(hud.lock()->frame(), (Rect{0, 0, 568, 320}));

    runLoop.advance(2.9);
    ASSERT_FALSE(hud.expired());
    EXPECT_TRUE(hud.lock()->isShowing());
    EXPECT_EQ(hud.lock()->superview(), &screen);

    // 2.9 plus 0.1 reaches the 3-second delay exactly.
    runLoop.advance(0.1);
    EXPECT_TRUE(screen.subviews().empty());
    EXPECT_TRUE(hud.expired());
}

TEST_F(ProgressHUDTest, OverlayShownDuringACountdownSurvivesIt) {
    auto first = showCountingDown();
    runLoop.advance(1);
    auto second = ProgressHUD::showHUDAddedTo(screen, true);
    // At t = 3 only the first overlay's own delayed hide fires.
    runLoop.advance(2);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second->isShowing());
    EXPECT_EQ(screen.subviews().size(), 1u);
}

TEST_F(ProgressHUDTest, LaterHideOrShowOverridesThePendingHide) {
    auto hud = ProgressHUD::showHUDAddedTo(screen, true);
    hud->hideAfterDelay(true, 3);
    runLoop.advance(1);
    hud->show(true);
    runLoop.advance(5);
    EXPECT_TRUE(hud->isShowing());

    hud->hideAfterDelay(true, 3);
    hud->hide(true);
    hud->show(true);
    runLoop.advance(5);
    EXPECT_TRUE(hud->isShowing());
}

TEST_F(ProgressHUDTest, DestroyedOverlayLeavesNothingScheduled) {
    auto hud = std::make_shared<ProgressHUD>();
    hud->show(false);
    hud->hideAfterDelay(true, 3);
    hud.reset();
    EXPECT_EQ(runLoop.pendingCount(), 0u);
}

}  // namespace
}  // namespace platform::ui
