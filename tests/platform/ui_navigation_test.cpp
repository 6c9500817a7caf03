/*
 * Checks the lifecycle a NavigationController and presentation give screens: the order of load,
 * appear and disappear events on push, pop, pop to root, present and dismiss, and when screens are
 * destroyed. RecordingController appends "<name> <event>" to a list shared with the fixture, and
 * take() returns and clears it. A popped or dismissed screen is released only when
 * runLoop.runUntilIdle runs, so a screen may pop itself from its own handler and keep working.
 * Work scheduled in a screen's scope ends at the pop, not at the release.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

using Events = std::vector<std::string>;

// Writes every lifecycle event into a shared list, as "<name> <event>".
class RecordingController : public ViewController {
  public:
    // Keeps a reference to the fixture's list, which must outlive every controller.
    RecordingController(std::string name, Events& events)
        : ViewController(""), name_(std::move(name)), events_(events) {}
    // Shows exactly when the release happens, which the tests check against the run loop.
    ~RecordingController() override { record("destroyed"); }
    std::string screenName() const override { return "RecordingController"; }

    void viewDidLoad() override { record("didLoad"); }
    void viewWillAppear(bool) override { record("willAppear"); }
    void viewDidAppear(bool) override { record("didAppear"); }
    // The suffix tells a dismissal apart from being covered by a push.
    void viewWillDisappear(bool) override { record("willDisappear" + dismissing()); }
    void viewDidDisappear(bool) override { record("didDisappear" + dismissing()); }

    void record(const std::string& event) { events_.push_back(name_ + " " + event); }

  private:
    std::string dismissing() const { return isBeingDismissed() ? " (dismissed)" : ""; }

    std::string name_;
    Events& events_;
};

class NavigationTest : public UiTest {
  protected:
    NavigationTest() {
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }

    std::shared_ptr<RecordingController> screen(std::string name) {
        return std::make_shared<RecordingController>(std::move(name), events);
    }
    // The events since the last call.
    Events take() { return std::exchange(events, {}); }

    // Declared first so it is destroyed last: controllers still record into it from their
    // destructors.
    Events events;
    std::shared_ptr<RecordingController> root = screen("login");
    // Setting it as the window's root in the constructor loads and shows `login`, which the first
    // test's first take sees.
    std::shared_ptr<NavigationController> navigation = std::make_shared<NavigationController>(root);
    Window window{{0, 0, 320, 568}};
};

// The incoming screen loads first, then the two screens' will and did events interleave; a pop is
// the same without a load. The popped screen is destroyed only on the run loop.
TEST_F(NavigationTest, PushAndPopTellBothScreensInOrder) {
    EXPECT_EQ(take(), (Events{"login didLoad", "login willAppear", "login didAppear"}));

    navigation->pushViewController(screen("menu"), true);
    EXPECT_EQ(take(), (Events{"menu didLoad", "login willDisappear", "menu willAppear",
                              "login didDisappear", "menu didAppear"}));
    ViewController* menu = navigation->topViewController();
    EXPECT_EQ(menu->navigationController(), navigation.get());
    EXPECT_TRUE(menu->view().isVisibleWithin(window));
    EXPECT_FALSE(root->view().isVisibleWithin(window));

    auto popped = navigation->popViewControllerAnimated(true);
    EXPECT_EQ(popped.get(), menu);
    EXPECT_EQ(take(), (Events{"menu willDisappear", "login willAppear", "menu didDisappear",
                              "login didAppear"}));
    EXPECT_EQ(popped->navigationController(), nullptr);
    EXPECT_FALSE(popped->view().isVisibleWithin(window));
    EXPECT_TRUE(root->view().isVisibleWithin(window));

    // Dropping the test's reference does not destroy the screen yet.
    popped.reset();
    EXPECT_EQ(take(), Events{});
    runLoop.runUntilIdle();
    EXPECT_EQ(take(), Events{"menu destroyed"});
}

// The middle screen hears no disappear events; it is only destroyed, together with the top one,
// once the run loop idles.
TEST_F(NavigationTest, PopToRootTellsOnlyTheOldTopAndTheRoot) {
    navigation->pushViewController(screen("menu"), true);
    navigation->pushViewController(screen("devices"), true);
    // Drops the push events.
    take();

    navigation->popToRootViewControllerAnimated(true);
    EXPECT_EQ(take(), (Events{"devices willDisappear", "login willAppear", "devices didDisappear",
                              "login didAppear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    runLoop.runUntilIdle();
    EXPECT_EQ(take(), (Events{"menu destroyed", "devices destroyed"}));
}

// The root cannot be popped: the call returns null and no event is heard.
TEST_F(NavigationTest, PoppingTheRootDoesNothing) {
    take();
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(navigation->topViewController(), root.get());
    EXPECT_EQ(take(), Events{});
}

// A screen whose back button pops the screen itself and then goes on using itself.
class SelfPoppingController : public RecordingController {
  public:
    using RecordingController::RecordingController;
    // The action uses `this` after popping; this works only because the release waits for the run
    // loop.
    void viewDidLoad() override {
        auto back = std::make_shared<Button>();
        back->setIdentifier("backBtn");
        back->setAction([this] {
            navigationController()->popViewControllerAnimated(true);
            record("after pop");
        });
        view().addSubview(back);
    }
};

TEST_F(NavigationTest, ScreenMayPopItselfFromItsOwnHandler) {
    navigation->pushViewController(std::make_shared<SelfPoppingController>("menu", events), true);
    // A weak pointer, so the test does not keep the screen alive.
    std::weak_ptr<ViewController> menu = navigation->viewControllers().back();
    take();

    menu.lock()->view().find<Button>("backBtn")->sendActionsForTouchUpInside();
    EXPECT_EQ(take().back(), "menu after pop");
    // Still alive after its own handler returns; expired only after the run loop idles.
    EXPECT_FALSE(menu.expired());
    runLoop.runUntilIdle();
    EXPECT_TRUE(menu.expired());
}

// At the pop the scope's cancel hooks run at once and its pending performs are cancelled, though
// the screen lives until the run loop idles.
TEST_F(NavigationTest, APoppedScreensWorkEndsAtThePopNotAtItsRelease) {
    auto menu = screen("menu");
    RecordingController* raw = menu.get();
    int requestsEnded = 0;
    const auto requests = menu->scope().addCancelHook([&] { ++requestsEnded; });
    navigation->pushViewController(std::move(menu), true);
    // Due before the popped screen's release.
    raw->scope().performAfter(0, [raw] { raw->record("perform"); });
    navigation->popViewControllerAnimated(true);
    EXPECT_EQ(requestsEnded, 1);
    take();
    runLoop.runUntilIdle();
    EXPECT_EQ(take(), Events{"menu destroyed"});
}

// Once the window and the test drop the stack, its screens are released at once, with no run loop
// pass, and the root no longer points at the stack.
TEST_F(NavigationTest, DestroyingTheStackReleasesItsScreens) {
    navigation->pushViewController(screen("menu"), true);
    std::weak_ptr<ViewController> menu = navigation->viewControllers().back();
    window.setRootViewController(nullptr);
    navigation.reset();
    EXPECT_TRUE(menu.expired());
    EXPECT_EQ(root->navigationController(), nullptr);
}

// Presenting gives the same event order as a push; the window and the stack then both report the
// presented screen as visible.
TEST_F(NavigationTest, PresentedScreenIsVisibleAndKnowsItIsBeingDismissed) {
    auto player = screen("player");
    std::weak_ptr<ViewController> watch = player;
    take();
    root->presentViewController(std::move(player), true);
    EXPECT_EQ(take(), (Events{"player didLoad", "login willDisappear", "player willAppear",
                              "login didDisappear", "player didAppear"}));
    EXPECT_EQ(window.visibleViewController(), watch.lock().get());
    EXPECT_EQ(navigation->visibleViewController(), watch.lock().get());
    // A screen on a stack presents through the stack.
    EXPECT_EQ(watch.lock()->presentingViewController(), navigation.get());

    // Asked of the presented screen itself, as a player's done button does.
    watch.lock()->dismissViewControllerAnimated(true);
    EXPECT_EQ(take(), (Events{"player willDisappear (dismissed)", "login willAppear",
                              "player didDisappear (dismissed)", "login didAppear"}));
    EXPECT_EQ(window.visibleViewController(), root.get());
    // The flag is set only while the dismissal runs; the screen stays alive until the run loop
    // idles.
    EXPECT_FALSE(watch.lock()->isBeingDismissed());
    EXPECT_FALSE(watch.expired());
    runLoop.runUntilIdle();
    EXPECT_TRUE(watch.expired());
}

// At 1.5 seconds the repeating timer has ticked once at 1; after the pop, 10 more seconds bring
// neither the perform due at 2 nor any tick, and nothing remains pending.
TEST_F(NavigationTest, DestroyedScreenCancelsItsPerformsAndTimers) {
    auto menu = screen("menu");
    menu->scope().performAfter(2, [raw = menu.get()] { raw->record("perform"); });
    menu->scope().scheduledTimer(1, true, [raw = menu.get()] { raw->record("tick"); });
    navigation->pushViewController(std::move(menu), true);
    runLoop.advance(1.5);
    EXPECT_EQ(take().back(), "menu tick");
    navigation->popViewControllerAnimated(true);
    take();

    runLoop.advance(10);
    EXPECT_EQ(take(), Events{"menu destroyed"});
    EXPECT_EQ(runLoop.pendingCount(), 0u);
}

}  // namespace
}  // namespace platform::ui
