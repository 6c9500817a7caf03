/*
 * Tests the UI platform layer through its public calls. Alerts shown with AlertView::show queue on
 * the key window one at a time. A delegate hears a click only after its alert has left the queue,
 * and a delegate destroyed before the click is never called. The window and application tests
 * check that the key window and the shared application pointer clear when their objects end, that
 * launch options reach the application delegate, and that orientations fall back when the delegate
 * gives none. The layout test checks that view controllers build their view from a registered
 * layout at the device's screen size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/layout.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "ui_test_environment.h"

namespace platform::ui {
namespace {

// Records each click as "title index", and whether the clicked alert was still the key window's
// visible alert when the delegate ran.
class RecordingAlertDelegate : public AlertViewDelegate {
  public:
    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override {
        clicks.push_back(alert.title() + " " + std::to_string(buttonIndex));
        stillQueued = Window::keyWindow()->visibleAlert() == &alert;
    }
    std::vector<std::string> clicks;
    bool stillQueued = true;
};

class AlertTest : public UiTest {
  protected:
    // The window must be key before any alert is shown, since shown alerts queue on
    // Window::keyWindow() and the delegate looks there too.
    AlertTest() { window.makeKeyAndVisible(); }
    Window window{{0, 0, 320, 568}};
    RecordingAlertDelegate delegate;
};

TEST_F(AlertTest, AlertsQueueAndTheDelegateHearsAfterTheAlertIsGone) {
    AlertView::show(std::make_shared<AlertView>("Error", "No account", &delegate, "OK"));
    AlertView::show(std::make_shared<AlertView>("Delete", "Sure?", &delegate, "No",
                                                std::vector<std::string>{"Yes"}));
    ASSERT_EQ(window.visibleAlert()->title(), "Error");

    // Dismissing "Error" calls the delegate after that alert left the front, so stillQueued
    // becomes false and "Delete" shows with its cancel title first: {"No", "Yes"}.
    window.visibleAlert()->dismissWithClickedButtonIndex(0);
    EXPECT_FALSE(delegate.stillQueued);
    ASSERT_NE(window.visibleAlert(), nullptr);
    EXPECT_EQ(window.visibleAlert()->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));

    window.visibleAlert()->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(delegate.clicks, (std::vector<std::string>{"Error 0", "Delete 1"}));
    EXPECT_EQ(window.visibleAlert(), nullptr);
}

TEST_F(AlertTest, ADelegateGoneBeforeTheAnswerIsNeverCalled) {
    class Listener : public AlertViewDelegate {
      public:
        explicit Listener(std::vector<std::string>& heard) : heard_(heard) {}
        void alertViewClickedButtonAtIndex(AlertView& alert, int) override {
            heard_.push_back(alert.title());
        }

      private:
        std::vector<std::string>& heard_;
    };
    std::vector<std::string> heard;
    // The listener is attached at construction for one alert and through setDelegate for the
    // other, so both paths are covered when reset destroys it before either alert is dismissed.
    auto listener = std::make_unique<Listener>(heard);
    AlertView::show(std::make_shared<AlertView>("Given at creation", "", listener.get(), "OK"));
    auto later = std::make_shared<AlertView>("Given later", "", nullptr, "OK");
    later->setDelegate(listener.get());
    AlertView::show(later);

    listener.reset();
    window.visibleAlert()->dismissWithClickedButtonIndex(0);
    window.visibleAlert()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(window.visibleAlert(), nullptr);
}

TEST_F(AlertTest, AlertWithoutCancelButtonStartsWithTheOthers) {
    // An empty cancel title adds no button, so the list holds only the other titles.
    AlertView alert("Title", "Message", nullptr, "", {"One", "Two"});
    EXPECT_EQ(alert.buttonTitles(), (std::vector<std::string>{"One", "Two"}));
}

using WindowTest = UiTest;

// A screen made of its named layout alone.
class LayoutScreen : public ViewController {
  public:
    using ViewController::ViewController;
    std::string screenName() const override { return "LayoutScreen"; }
};

TEST_F(WindowTest, KeyWindowEndsWithTheWindow) {
    // With no key window yet, the alert's title reaches the test environment's log.
    AlertView::show(std::make_shared<AlertView>("Lost", "", nullptr, "OK"));
    EXPECT_TRUE(log.contains("Lost"));
    {
        // A new window stays hidden until makeKeyAndVisible, and its destruction clears the key
        // window.
        Window window({0, 0, 320, 568});
        EXPECT_TRUE(window.isHidden());
        window.makeKeyAndVisible();
        EXPECT_EQ(Window::keyWindow(), &window);
        EXPECT_FALSE(window.isHidden());
    }
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

class TestAppDelegate : public ApplicationDelegate {
  public:
    explicit TestAppDelegate(std::optional<int> orientations) : orientations_(orientations) {}
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions& options) override {
        launchedWith = options;
        return true;
    }
    std::optional<int> applicationSupportedInterfaceOrientationsForWindow(Window&) override {
        return orientations_;
    }
    Window* window() const override { return window_.get(); }

    LaunchOptions launchedWith;

  private:
    std::optional<int> orientations_;
    std::unique_ptr<Window> window_ = std::make_unique<Window>(Rect{0, 0, 320, 568});
};

TEST(ApplicationTest, LaunchesThroughItsDelegateAndAsksItForOrientations) {
    struct Case {
        std::optional<int> answer;
        int expected;
    };
    // A nullopt answer falls back to kOrientationMaskAllButUpsideDown, while an explicit mask such
    // as portrait passes through unchanged.
    for (const Case& c : {Case{std::nullopt, kOrientationMaskAllButUpsideDown},
                          Case{kOrientationMaskPortrait, kOrientationMaskPortrait}}) {
        auto delegate = std::make_unique<TestAppDelegate>(c.answer);
        // The raw pointer is kept because the delegate is moved into the Application, and it is
        // used only while the application lives.
        auto* raw = delegate.get();
        {
            Application application(std::move(delegate));
            EXPECT_EQ(Application::shared(), &application);
            EXPECT_TRUE(application.launch({{"push", "payload"}}));
            EXPECT_EQ(raw->launchedWith.at("push"), "payload");
            EXPECT_EQ(application.supportedInterfaceOrientations(), c.expected);
        }
        EXPECT_EQ(Application::shared(), nullptr);
    }
}

TEST_F(WindowTest, ScreensAreBuiltFromTheirNamedLayoutAtTheScreenSize) {
    // The screen size is set before the screens are built, because their root frame is taken from
    // it.
    environment.device.screenWidth = 768;
    environment.device.screenHeight = 1024;
    registerLayout("WindowTestLayout", [](Size screen) {
        auto view = std::make_shared<View>(Rect{0, 0, screen.width, screen.height});
        auto field = std::make_shared<TextField>();
        field->setIdentifier("userNameTxtFld");
        view->addSubview(field);
        return view;
    });
    LayoutScreen known("WindowTestLayout");
    // An unregistered layout name still yields a view framed at the screen size (768x1024) but
    // with no subviews.
    LayoutScreen unknown("NoSuchLayout");

    EXPECT_NE(known.view().find<TextField>("userNameTxtFld"), nullptr);
    EXPECT_EQ(known.view().frame(), (Rect{0, 0, 768, 1024}));
    EXPECT_TRUE(unknown.view().subviews().empty());
    EXPECT_EQ(unknown.view().frame(), (Rect{0, 0, 768, 1024}));
}

}  // namespace
}  // namespace platform::ui
