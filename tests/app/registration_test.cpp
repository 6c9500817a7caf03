// The registration screen on the headless runtime: validation, sending, answers, and
// the gender panel and scrolling positions.

#include <gtest/gtest.h>

#include "app/new_account_view_controller.h"
#include "app/view_controller.h"
#include "brands/brands.h"
#include "tests/support/headless_app.h"

namespace {

using Reply = platform::headless::ScriptedNetwork::Reply;
using testing_support::HeadlessApp;

class RegistrationTest : public ::testing::Test {
  protected:
    // Launches the given app, taps create-account on the sign-in screen and returns the screen on
    // top. The cast result is dereferenced unchecked, so the tap must leave a
    // NewAccountViewController visible.
    NewAccountViewController& open(HeadlessApp& run) {
        run.launch();
        dynamic_cast<ViewController*>(run.delegate().viewController())
            ->createAccountBtn->sendActionsForTouchUpInside();
        return *dynamic_cast<NewAccountViewController*>(run.visibleScreen());
    }
    // Types every entry with values that need percent-encoding: a non-ASCII letter, spaces, a
    // newline, a plus, an ampersand and an at sign. Only the newsletter entry varies, because that
    // is the entry the validation cases turn on.
    static void fill(NewAccountViewController& form, const std::string& newsletter) {
        form.nameTF->userDidType("Zoë Ray");
        form.countryTF->userDidType("DE");
        form.areaTF->userDidType("Bavaria");
        form.addressTxtVw->userDidType("Main St 1\nFlat 2");
        form.phoneTF->userDidType("+49 89 1234");
        form.emailTF->userDidType("zoe@example.com");
        form.passwordTF->userDidType("p&ss word+1");
        form.newsLetterTF->userDidType(newsletter);
    }
    // A fresh app for each test, so requests, alerts and settings never carry over between tests.
    HeadlessApp app{wendleBrand()};
};

// The first submit leaves the gender button untouched, so the button's current title "Gender" is
// what gets sent. Picking a row changes both the title and the next request's value.
TEST_F(RegistrationTest, SendsEveryValuePercentEncodedWithTheGenderButtonsTitle) {
    auto& form = open(app);
    EXPECT_EQ(form.title(), "New Account");
    EXPECT_EQ(form.nibName(), "NewAccountViewController");
    fill(form, "1");
    form.createAccountBtn->sendActionsForTouchUpInside();
    const auto sent = app.runtime.network().requestsTo("createUsername.php");
    ASSERT_EQ(sent.size(), 1u);
    // Worked encoding: "ë" is UTF-8 C3 AB and becomes %C3%AB, a space becomes %20, a newline %0A,
    // "+" %2B, "&" %26 and "@" %40. The query keys always come in this fixed order.
    EXPECT_EQ(sent[0].url,
              "http://service.wendle.example/createUsername.php?name=Zo%C3%AB%20Ray&country=DE&"
              "area=Bavaria&adress=Main%20St%201%0AFlat%202&phone=%2B49%2089%201234&gender=Gender&"
              "email=zoe%40example.com&password=p%26ss%20word%2B1&newsletter=1");

    form.genderBtn->sendActionsForTouchUpInside();
    // Row 1 of component 0 is the second gender entry, and it titles the button "F".
    form.genderPickerView->userDidSelectRow(1, 0);
    EXPECT_EQ(form.genderBtn->title(), "F");
    form.createAccountBtn->sendActionsForTouchUpInside();
    // Requests to the same page pile up in the order sent, so index 1 is the second submit.
    EXPECT_NE(app.runtime.network().requestsTo("createUsername.php")[1].url.find("&gender=F&"),
              std::string::npos);
}

// Only the exact strings "0" and "1" pass the newsletter check, and " 1" fails, so nothing is
// trimmed. An empty newsletter, or "7" with an empty name, gives the all-details message instead,
// so the empty-entry check runs before the newsletter check.
TEST_F(RegistrationTest, ValidationOrderAndMessages) {
    const struct {
        const char* newsletter;
        bool emptyName;
        const char* message;  // nullptr: the request is sent
    } cases[] = {
        {"1", false, nullptr},
        {"0", false, nullptr},
        {"2", false, "Please use 0 or 1 for newsletter"},
        {" 1", false, "Please use 0 or 1 for newsletter"},
        {"yes", false, "Please use 0 or 1 for newsletter"},
        {"", false, "Please enter all the details"},
        {"7", true, "Please enter all the details"},
    };
    for (const auto& c : cases) {
        // Each case gets its own app, so the count of one request or of none belongs to that case
        // alone.
        HeadlessApp run(wendleBrand());
        auto& form = open(run);
        fill(form, c.newsletter);
        if (c.emptyName)
            form.nameTF->userDidType("");
        form.createAccountBtn->sendActionsForTouchUpInside();
        auto* alert = run.window().visibleAlert();
        if (c.message) {
            ASSERT_NE(alert, nullptr) << c.newsletter;
            EXPECT_EQ(alert->title(), "Alert");
            EXPECT_EQ(alert->message(), c.message);
            // A refused submit never reaches the network.
            EXPECT_TRUE(run.runtime.network().requests().empty());
        } else {
            EXPECT_EQ(alert, nullptr) << c.newsletter;
            EXPECT_EQ(run.runtime.network().requests().size(), 1u);
        }
    }
}

// After the newsletter alert the newsletter entry holds the keyboard again, so the user can
// correct it at once.
TEST_F(RegistrationTest, TheNewsletterAlertGivesTheKeyboardBack) {
    auto& form = open(app);
    fill(form, "2");
    form.newsLetterTF->becomeFirstResponder();
    form.createAccountBtn->sendActionsForTouchUpInside();
    EXPECT_TRUE(form.newsLetterTF->isFirstResponder());
}

TEST_F(RegistrationTest, NoInternetShowsTheConnectionAlert) {
    auto& form = open(app);
    fill(form, "1");
    // The form is complete and valid, so the connection alert can only come from the reachability
    // check.
    app.runtime.reachability().setStatus(platform::NetworkStatus::NotReachable);
    form.createAccountBtn->sendActionsForTouchUpInside();
    ASSERT_NE(app.window().visibleAlert(), nullptr);
    EXPECT_EQ(app.window().visibleAlert()->title(), "Connection Alert");
    EXPECT_TRUE(app.runtime.network().requests().empty());
}

// Any "<r>success</r>" in the body counts as success, even after an error element, and success
// goes back to the sign-in screen. An error-only body is shown whole under "Error". An
// unrecognised body shows nothing and stays put. The session never receives a user name.
TEST_F(RegistrationTest, AnswersPopOnSuccessAndShowTheErrorText) {
    const struct {
        const char* body;
        const char* alertTitle;
        bool popped;
    } cases[] = {
        {"<r>success</r>", "Success", true},
        {"<r>error: name taken</r><r>success</r>", "Success", true},
        {"<r>error: name taken</r>", "Error", false},
        {"<r>busy</r>", nullptr, false},
    };
    for (const auto& c : cases) {
        HeadlessApp run(wendleBrand());
        run.runtime.network().reply("createUsername.php", Reply{.body = c.body});
        auto& form = open(run);
        fill(form, "0");
        form.createAccountBtn->sendActionsForTouchUpInside();
        // One second of virtual time lets the scripted reply be delivered and handled.
        run.advance(1);
        auto* alert = run.window().visibleAlert();
        EXPECT_EQ(alert != nullptr, c.alertTitle != nullptr) << c.body;
        if (alert) {
            EXPECT_EQ(alert->title(), c.alertTitle);
            EXPECT_EQ(alert->message(),
                      c.popped ? std::string("Account created successfully") : std::string(c.body));
        }
        EXPECT_EQ(dynamic_cast<ViewController*>(run.visibleScreen()) != nullptr, c.popped)
            << c.body;
        EXPECT_FALSE(run.delegate().session().loggedUserName.has_value()) << "nothing is stored";
    }
}

TEST_F(RegistrationTest, AnAnswerArrivingAfterBackReachesNoOne) {
    // Back is tapped the moment the answer comes in: the answer is handled before the
    // popped screen is released.
    app.runtime.network().reply("createUsername.php", Reply{.body = "<r>success</r>", .delay = 1});
    auto& form = open(app);
    fill(form, "1");
    // The pop is due at virtual second 1, the same moment as the delayed reply.
    app.runtime.runLoop().schedule(
        1, [&form] { form.navigationController()->popViewControllerAnimated(true); });
    form.createAccountBtn->sendActionsForTouchUpInside();
    app.advance(2);
    EXPECT_NE(dynamic_cast<ViewController*>(app.visibleScreen()), nullptr);
    EXPECT_EQ(app.window().visibleAlert(), nullptr) << "the screen that asked has left";
    // The request still pending when the screen left is marked Cancelled, which is why no alert
    // appears.
    EXPECT_EQ(app.runtime.network().requestsTo("createUsername.php")[0].outcome,
              platform::headless::ScriptedNetwork::Outcome::Cancelled);
}

TEST_F(RegistrationTest, GenderPanelPositions) {
    auto& form = open(app);
    // The view height is read before the panel opens; done sends the panel back to that y, just
    // below the view.
    const double height = form.view().frame().height;
    form.genderBtn->sendActionsForTouchUpInside();
    EXPECT_EQ(form.gPickerVw->frame().x, 0);
    EXPECT_EQ(form.gPickerVw->frame().y, 265);
    form.doneBtn->sendActionsForTouchUpInside();
    EXPECT_EQ(form.gPickerVw->frame().y, height);

    // A tablet run loads the iPad nib, where the panel is inset 134 points from the left and sits
    // flush with the bottom of the view.
    HeadlessApp tablet(wendleBrand(), {.tablet = true});
    auto& big = open(tablet);
    EXPECT_EQ(big.nibName(), "NewAccViewCntrlr_iPad");
    big.genderBtn->sendActionsForTouchUpInside();
    const auto panel = big.gPickerVw->frame();
    EXPECT_EQ(panel.x, 134);
    EXPECT_EQ(panel.y, big.view().frame().height - panel.height);
}

// Focusing an entry hides the gender panel and scrolls the entry up. A text field scrolls to 160
// points above its y, and the content grows by the same 160. The address text view uses 30 points
// instead and becomes currentEditfld.
TEST_F(RegistrationTest, TheEditedEntryIsScrolledIntoViewOnAPhone) {
    auto& form = open(app);
    auto& scroll = *form.newAccountScrollView;
    form.genderBtn->sendActionsForTouchUpInside();
    form.emailTF->becomeFirstResponder();
    EXPECT_EQ(form.gPickerVw->frame().y, form.view().frame().height) << "the panel hides";
    EXPECT_EQ(scroll.contentOffset().y, form.emailTF->frame().y - 160);
    EXPECT_EQ(scroll.contentSize().height, form.view().frame().height + 160);

    form.addressTxtVw->becomeFirstResponder();
    EXPECT_EQ(scroll.contentOffset().y, form.addressTxtVw->frame().y - 30);
    EXPECT_EQ(form.currentEditfld, form.addressTxtVw);
}

// The form's bottom lies below the view, so the scroll view's content must stay at least that tall
// after the refused submit, or the button could not be reached.
TEST_F(RegistrationTest, ARefusedSubmitStillScrollsToTheCreateAccountButton) {
    auto& form = open(app);
    const auto button = form.createAccountBtn->frame();
    const double formBottom = button.y + button.height;
    ASSERT_GT(formBottom, form.view().frame().height) << "the form is taller than the view";

    form.emailTF->becomeFirstResponder();
    form.createAccountBtn->sendActionsForTouchUpInside();
    ASSERT_NE(app.window().visibleAlert(), nullptr) << "refused: entries are empty";
    EXPECT_GE(form.newAccountScrollView->contentSize().height, formBottom);
    EXPECT_EQ(form.newAccountScrollView->contentSize().width, form.view().frame().width);
}

TEST_F(RegistrationTest, ATapOnTheBackgroundClosesTheKeyboard) {
    auto& form = open(app);
    // The address text view joins the list through an upcast to TextField, so one loop checks both
    // kinds of entry.
    for (platform::ui::TextField* entry :
         {form.emailTF, static_cast<platform::ui::TextField*>(form.addressTxtVw)}) {
        entry->becomeFirstResponder();
        form.newAccountScrollView->userDidTapBackground();
        EXPECT_FALSE(entry->isFirstResponder()) << entry->identifier();
    }
}

}  // namespace
