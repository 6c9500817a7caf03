/*
 * Checks how view changes are marked and queued per window: each change marks a node, and
 * ChangeQueue::take(window) hands back the marked nodes inside that window with their marks and
 * empties them from the queue. The fixture registers a listener that counts how often it is
 * called, builds a window holding a navigation stack with a label and a box on its screen, then
 * takes whatever that setup marked and zeroes the count, so each test starts from an empty queue.
 * Tests make a change, take, and compare nodes and marks. Nothing is queued while no listener is
 * registered, so the listener must be in place before any change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/change_tracker.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

// A bare screen for the navigation stack; it adds only a screen name and holds the label and box.
class Screen : public ViewController {
  public:
    Screen() : ViewController("") {}
    std::string screenName() const override { return "Screen"; }
};

// A window with a screen on a navigation stack, presented by a listener that counts the
// nodes it hears of.
class ChangeMarks : public UiTest {
  protected:
    // Listening comes first because nothing queues without a listener; the take and the reset of
    // `heard` at the end drop the marks that building the tree left.
    ChangeMarks() {
        ChangeQueue::listen(listener);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        screen->view().addSubview(label);
        screen->view().addSubview(box);
        ChangeQueue::take(window);
        heard = 0;
    }

    // The marks taken for `node`, 0 when it was not among them.
    static unsigned marksOf(const std::vector<MarkedNode>& taken, const View& node) {
        // Scans the pairs of node pointer and marks; a node that was not taken gives 0, which no
        // mark flag tested here equals.
        for (const auto& [marked, marks] : taken)
            if (marked == &node)
                return marks;
        return 0;
    }

    int heard = 0;
    // Held by shared pointer; resetting it, as the last test does, leaves no one listening.
    std::shared_ptr<ChangeListener> listener =
        std::make_shared<ChangeListener>([this] { ++heard; });
    Window window{{0, 0, 320, 568}};
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<NavigationController> navigation =
        std::make_shared<NavigationController>(screen);
    std::shared_ptr<Label> label = std::make_shared<Label>();
    std::shared_ptr<View> box = std::make_shared<View>();
};

// Each setter marks only its own node, with kNodeChanged alone; a second identical call before the
// take adds no second entry and no second call to the listener, and the same value set after the
// take marks nothing.
TEST_F(ChangeMarks, AChangeMarksOnlyItsNodeOnceAndRepeatsMarkNothing) {
    auto image = std::make_shared<ImageView>();
    auto scroll = std::make_shared<ScrollView>();
    auto hud = std::make_shared<ProgressHUD>();
    // The three views sit under the box so their marks are kept apart from the label's.
    for (const auto& view : std::vector<std::shared_ptr<View>>{image, scroll, hud})
        box->addSubview(view);
    // Two by one pixels at four bytes each, all zero.
    auto picture = std::make_shared<const Picture>(2, 1, std::vector<std::uint8_t>(8));
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<View>()>>> changes = {
        {"frame",
         [&] {
             label->setFrame({1, 2, 3, 4});
             return label;
         }},
        {"hidden",
         [&] {
             box->setHidden(true);
             return box;
         }},
        {"text",
         [&] {
             label->setText("Menu");
             return label;
         }},
        {"picture",
         [&] {
             image->setPicture(picture);
             return image;
         }},
        {"scroll offset",
         [&] {
             scroll->setContentOffset({0, 40});
             return scroll;
         }},
        {"overlay shown",
         [&] {
             hud->show(false);
             return hud;
         }},
    };
    // Takes the marks from adding the three views so the first case sees only its own change.
    ChangeQueue::take(window);
    for (const auto& [name, change] : changes) {
        heard = 0;
        const auto node = change();
        // Shows marks merge: still one entry with one mark after two calls.
        change();  // again: no change
        const auto taken = ChangeQueue::take(window);
        ASSERT_EQ(taken.size(), 1u) << name;
        EXPECT_EQ(taken[0].node, node.get()) << name;
        EXPECT_EQ(taken[0].marks, unsigned(kNodeChanged)) << name;
        EXPECT_EQ(heard, 1) << name;
        // The value is already current, so the queue must stay empty.
        change();
        EXPECT_TRUE(ChangeQueue::take(window).empty()) << name << " set again";
    }
}

// Adding a child marks the parent's children and the whole added subtree; reordering marks only
// the children; moving marks both parents; removing marks only the old parent.
TEST_F(ChangeMarks, SubviewChangesMarkTheParentsChildrenAndAnAddedNodeWhole) {
    auto child = std::make_shared<View>();
    box->addSubview(child);
    auto taken = ChangeQueue::take(window);
    EXPECT_EQ(marksOf(taken, *box), unsigned(kChildrenChanged));
    EXPECT_EQ(marksOf(taken, *child), unsigned(kSubtreeChanged));

    // Both the add and the reorder merge into the box's single children mark.
    box->addSubview(std::make_shared<View>());
    box->bringSubviewToFront(*child);
    EXPECT_EQ(marksOf(ChangeQueue::take(window), *box), unsigned(kChildrenChanged));

    // Moved: both parents' children changed.
    label->addSubview(child);
    taken = ChangeQueue::take(window);
    EXPECT_EQ(marksOf(taken, *box), unsigned(kChildrenChanged));
    EXPECT_EQ(marksOf(taken, *label), unsigned(kChildrenChanged));

    // The removed child is no longer under the window, so only the label is taken.
    child->removeFromSuperview();
    taken = ChangeQueue::take(window);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].node, label.get());
}

// Changes whose effect is drawn by another node mark that node: alerts mark the window, title, bar
// items and bar visibility mark the navigation view, focus marks the field. Only the kNodeChanged
// bit is checked, so other bits may be set too.
TEST_F(ChangeMarks, StateShownOutsideTheTreeMarksTheNodeThatShowsIt) {
    auto field = std::make_shared<TextField>();
    box->addSubview(field);
    auto alert = std::make_shared<AlertView>("Error", "No account", nullptr, "OK");
    ChangeQueue::take(window);
    // The navigation controller's view is the node that shows the bar.
    View& bar = navigation->view();
    const std::vector<std::tuple<const char*, std::function<void()>, const View*>> cases = {
        {"alert shown", [&] { window.enqueueAlert(alert); }, &window},
        {"alert gone", [&] { window.removeAlert(*alert); }, &window},
        {"title", [&] { screen->setTitle("Menu"); }, &bar},
        {"bar item",
         [&] {
             screen->navigationItem().setRightBarButtonItems({std::make_shared<BarButtonItem>()});
         },
         &bar},
        {"bar hidden", [&] { navigation->setNavigationBarHidden(true); }, &bar},
        {"focus taken", [&] { field->becomeFirstResponder(); }, field.get()},
        {"focus given up", [&] { field->resignFirstResponder(); }, field.get()},
    };
    // Each take also clears the queue for the next case.
    for (const auto& [name, change, node] : cases) {
        change();
        EXPECT_TRUE(marksOf(ChangeQueue::take(window), *node) & kNodeChanged) << name;
    }
}

// A take returns only nodes inside its own window; a change to a view in no window is dropped.
TEST_F(ChangeMarks, EachWindowTakesItsOwnNodesAndDetachedOnesAreDropped) {
    Window other{{0, 0, 320, 568}};
    auto elsewhere = std::make_shared<Label>();
    other.addSubview(elsewhere);
    auto detached = std::make_shared<Label>();
    // Clears the marks from building the second window.
    ChangeQueue::take(other);

    elsewhere->setText("other");
    detached->setText("nowhere");
    label->setText("ours");
    auto taken = ChangeQueue::take(window);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].node, label.get());
    taken = ChangeQueue::take(other);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].node, elsewhere.get());

    // A node that goes away while marked leaves the queue.
    auto gone = std::make_shared<Label>();
    box->addSubview(gone);
    gone->setText("soon gone");
    gone->removeFromSuperview();
    gone.reset();
    label->setText("still here");
    taken = ChangeQueue::take(window);
    EXPECT_EQ(marksOf(taken, *label), unsigned(kNodeChanged));
    // The box is marked because removing `gone` changed its children; `gone` itself was destroyed
    // and leaves no entry.
    EXPECT_EQ(taken.size(), 2u);  // the label and the box
}

// A change made while no one listens is lost, not held back for a later listener.
TEST_F(ChangeMarks, NothingQueuesWhileNoOneListens) {
    listener.reset();
    label->setText("unseen");
    auto later = std::make_shared<ChangeListener>([] {});
    ChangeQueue::listen(later);
    EXPECT_TRUE(ChangeQueue::take(window).empty());
    label->setText("seen");
    EXPECT_EQ(ChangeQueue::take(window).size(), 1u);
}

}  // namespace
}  // namespace platform::ui
