/*
 * Checks the view tree and the controls in it. The cases cover moving a view between parents, a
 * child left with no superview when its parent dies, and a button removing itself from inside its
 * own action. They also cover depth-first lookup by identifier, tag and type, and visibility along
 * the chain to a root. Then come control-state fallbacks, disabled buttons, and the button Return
 * presses beside a form or a picker. Last is the single text-field first responder, with its
 * delegate's calls in order.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {
namespace {

std::shared_ptr<View> makeView(std::string identifier) {
    auto view = std::make_shared<View>();
    view->setIdentifier(std::move(identifier));
    return view;
}

TEST(ViewTree, AddingToAnotherParentMovesTheView) {
    auto first = makeView("first");
    auto second = makeView("second");
    auto child = makeView("child");
    first->addSubview(child);
    // Adding to a second parent takes the child out of the first, so a view has at most one
    // parent.
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second.get());
}

TEST(ViewTree, ViewHeldOnlyByItsParentMayRemoveItselfFromItsOwnAction) {
    auto parent = makeView("parent");
    std::weak_ptr<Button> watch;
    int removals = 0;
    {
        // Not make_shared: the memory must go with the button, whatever `watch` says.
        std::shared_ptr<Button> button(new Button);
        // The action goes on using its captures after its button is gone.
        button->setAction([raw = button.get(), &removals] {
            raw->removeFromSuperview();
            ++removals;
        });
        parent->addSubview(button);
        watch = button;
    }
    // The shared pointer from lock() dies with this statement, leaving the parent's subview list
    // as the button's only owner.
    Button* button = watch.lock().get();
    // The parent's hold, the last one, ends inside this call.
    button->sendActionsForTouchUpInside();
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_TRUE(watch.expired());
}

TEST(ViewTree, DestroyedParentLeavesNoDanglingSuperview) {
    auto child = makeView("child");
    // The temporary parent is destroyed at the end of this statement, and the child's superview
    // must not keep pointing at it.
    makeView("parent")->addSubview(child);
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewTree, SearchesAreDepthFirst) {
    auto root = makeView("root");
    auto branch = makeView("branch");
    auto deep = makeView("target");
    deep->setTag(7);
    branch->addSubview(deep);
    root->addSubview(branch);
    auto shallow = makeView("target");
    shallow->setTag(7);
    // Both views are named "target" with tag 7. The deeper one, added first under branch, wins
    // because branch's subtree is searched before root's next child.
    root->addSubview(shallow);

    EXPECT_EQ(root->findById("target"), deep.get());
    EXPECT_EQ(root->viewWithTag(7), deep.get());
    EXPECT_EQ(root->findById("missing"), nullptr);
    // Both matches are plain views, so a Label lookup finds neither.
    EXPECT_EQ(root->find<Label>("target"), nullptr);
}

TEST(ViewTree, VisibilityNeedsAnUnhiddenChainToTheRoot) {
    struct Case {
        const char* name;
        std::function<void(View& root, View& parent, View& leaf)> change;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"plain", [](View&, View&, View&) {}, true},
        {"leaf hidden", [](View&, View&, View& leaf) { leaf.setHidden(true); }, false},
        {"parent hidden", [](View&, View& parent, View&) { parent.setHidden(true); }, false},
        {"root hidden", [](View& root, View&, View&) { root.setHidden(true); }, false},
        {"detached", [](View&, View& parent, View&) { parent.removeFromSuperview(); }, false},
    };
    for (const auto& c : cases) {
        auto root = makeView("root");
        auto parent = makeView("parent");
        auto leaf = makeView("leaf");
        root->addSubview(parent);
        parent->addSubview(leaf);
        // Each case builds a fresh three-level chain and changes one thing. Any hidden view on the
        // chain, or a break in it, hides the leaf.
        c.change(*root, *parent, *leaf);
        EXPECT_EQ(leaf->isVisibleWithin(*root), c.visible) << c.name;
    }
    auto other = makeView("other");
    auto leaf = makeView("leaf");
    // The temporary root dies here, so the leaf is detached as well, and it is never under
    // `other`.
    makeView("root")->addSubview(leaf);
    EXPECT_FALSE(leaf->isVisibleWithin(*other));
}

TEST(ButtonTest, UnsetStatesFallBackToNormal) {
    Button button;
    button.setTitle("Create Account");
    button.setTitle("Pressed", ControlState::Highlighted);
    // Highlighted has its own title; Disabled has none and takes the Normal one.
    EXPECT_EQ(button.title(ControlState::Highlighted), "Pressed");
    EXPECT_EQ(button.title(ControlState::Disabled), "Create Account");

    // The disabled colour is read before any colour is set, to show that the normal colour set
    // next is what replaces it.
    const Color defaultDisabled = button.titleColor(ControlState::Disabled);
    button.setTitleColor(Color::white());
    button.setTitleColor(Color::black(), ControlState::Highlighted);
    EXPECT_NE(defaultDisabled, Color::white());
    EXPECT_EQ(button.titleColor(ControlState::Highlighted), Color::black());
    EXPECT_EQ(button.titleColor(ControlState::Disabled), Color::white());
}

TEST(ButtonTest, DisabledButtonIgnoresTaps) {
    Button button;
    int taps = 0;
    button.setAction([&] { ++taps; });
    button.setEnabled(false);
    button.sendActionsForTouchUpInside();
    EXPECT_EQ(taps, 0);
    button.setEnabled(true);
    button.sendActionsForTouchUpInside();
    EXPECT_EQ(taps, 1);
}

// The button a desktop's Return presses: the first shown, enabled one after the form's last
// entry; none from an entry another follows, or past a hidden or disabled one.
TEST(ButtonTest, TheFormsButtonFollowsItsLastEntry) {
    auto form = std::make_shared<View>();
    auto user = std::make_shared<TextField>();
    auto password = std::make_shared<TextField>();
    auto hidden = std::make_shared<Button>();
    hidden->setHidden(true);
    auto disabled = std::make_shared<Button>();
    disabled->setEnabled(false);
    auto signIn = std::make_shared<Button>();
    for (const auto& view :
         std::initializer_list<std::shared_ptr<View>>{user, password, hidden, disabled, signIn})
        form->addSubview(view);
    // `user` is followed by another entry, so no button belongs to it.
    EXPECT_EQ(formButtonAfter(*user), nullptr);
    // From the last entry, the hidden and the disabled buttons are passed over to reach signIn.
    EXPECT_EQ(formButtonAfter(*password), signIn.get());
    signIn->removeFromSuperview();
    // With signIn gone, only the hidden and disabled buttons follow, and neither counts.
    EXPECT_EQ(formButtonAfter(*password), nullptr);
    auto lone = std::make_shared<TextField>();
    // A field with no parent has no form.
    EXPECT_EQ(formButtonAfter(*lone), nullptr);
}

TEST(ButtonTest, APickersReturnPressesTheFirstShownButtonOfItsPanel) {
    auto panel = std::make_shared<View>();
    auto hidden = std::make_shared<Button>();
    hidden->setHidden(true);
    auto done = std::make_shared<Button>();
    auto picker = std::make_shared<View>();
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{hidden, done, picker})
        panel->addSubview(view);
    // The hidden button is skipped, and `done` is the first shown button in the picker's panel.
    EXPECT_EQ(panelButtonBeside(*picker), done.get());
    done->setEnabled(false);
    // Disabled, `done` no longer counts, and no other shown button remains.
    EXPECT_EQ(panelButtonBeside(*picker), nullptr);
    auto alone = std::make_shared<View>();
    EXPECT_EQ(panelButtonBeside(*alone), nullptr);
}

// Refuses focus to the field named "locked", and on Return moves focus to `next` and answers
// false.
class RecordingFieldDelegate : public TextFieldDelegate {
  public:
    bool textFieldShouldBeginEditing(TextField& field) override {
        events.push_back("should begin " + field.identifier());
        return field.identifier() != "locked";
    }
    void textFieldDidBeginEditing(TextField& field) override {
        events.push_back("began " + field.identifier());
    }
    void textFieldDidEndEditing(TextField& field) override {
        events.push_back("ended " + field.identifier());
    }
    bool textFieldShouldReturn(TextField& field) override {
        events.push_back("return " + field.identifier());
        if (next != nullptr)
            next->becomeFirstResponder();
        return false;
    }

    std::vector<std::string> events;
    TextField* next = nullptr;
};

class FirstResponderTest : public ::testing::Test {
  protected:
    std::shared_ptr<TextField> makeField(std::string identifier) {
        auto field = std::make_shared<TextField>();
        field->setIdentifier(std::move(identifier));
        field->setDelegate(&delegate);
        return field;
    }

    RecordingFieldDelegate delegate;
    std::shared_ptr<TextField> user = makeField("user");
    std::shared_ptr<TextField> password = makeField("password");
};

TEST_F(FirstResponderTest, TypingMovesTheFocusBetweenFields) {
    user->userDidType("anna");
    password->userDidType("secret");
    // Typing focuses the field first. The switch asks the new field, then ends the old one, then
    // begins the new one.
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"should begin user", "began user", "should begin password",
                                        "ended user", "began password"}));
    EXPECT_FALSE(user->isFirstResponder());
    // One first responder is shared by all fields, so focusing one field takes the focus from the
    // other.
    EXPECT_EQ(TextField::currentFirstResponder(), password.get());
    EXPECT_EQ(password->text(), "secret");

    password->resignFirstResponder();
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
    EXPECT_EQ(delegate.events.back(), "ended password");
}

TEST_F(FirstResponderTest, RefusedFocusKeepsTheOldFieldAndTakesNoText) {
    auto locked = makeField("locked");
    user->becomeFirstResponder();
    // Typing into a refused field leaves both the focus and that field's text unchanged.
    locked->userDidType("x");
    EXPECT_TRUE(user->isFirstResponder());
    EXPECT_EQ(locked->text(), "");
}

TEST_F(FirstResponderTest, ReturnKeyAsksTheDelegate) {
    delegate.next = password.get();
    user->userDidType("anna");
    // The delegate, asked on Return, moves the focus itself, so its last recorded call is the new
    // field's begin.
    user->userDidPressReturn();
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_EQ(delegate.events.back(), "began password");
}

TEST_F(FirstResponderTest, DestroyedFieldGivesUpTheFocus) {
    password->becomeFirstResponder();
    // Destroying the focused field clears the shared first responder, so another field can take
    // the focus and becomeFirstResponder returns true.
    password.reset();
    EXPECT_EQ(TextField::currentFirstResponder(), nullptr);
    EXPECT_TRUE(user->becomeFirstResponder());
}

}  // namespace
}  // namespace platform::ui
