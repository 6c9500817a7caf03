// The internet test, the one-button alert, the transient notice and the progress overlay.

#include <gtest/gtest.h>

#include "platform/headless/headless_runtime.h"
#include "platform/ui/window.h"
#include "service/messages.h"

namespace {

using platform::NetworkStatus;
using platform::ui::ProgressHUD;

class MessagesTest : public ::testing::Test {
  protected:
    // The window is made key and visible before each test; the alert and progress-overlay tests
    // then find their views on it although they pass no view.
    MessagesTest() { window.makeKeyAndVisible(); }

    // Returns the ProgressHUD views among the direct subviews of `on`, in subview order; other
    // views are skipped and deeper descendants are not searched.
    std::vector<ProgressHUD*> overlays(platform::ui::View& on) {
        std::vector<ProgressHUD*> found;
        for (const auto& view : on.subviews())
            if (auto* hud = dynamic_cast<ProgressHUD*>(view.get()))
                found.push_back(hud);
        return found;
    }

    platform::headless::HeadlessRuntime runtime;
    platform::ui::Window window{{0, 0, 320, 568}};
};

TEST_F(MessagesTest, InternetIsAvailableByWifiOrCellularOnly) {
    const std::pair<NetworkStatus, bool> cases[] = {{NetworkStatus::ReachableViaWiFi, true},
                                                    {NetworkStatus::ReachableViaWWAN, true},
                                                    {NetworkStatus::NotReachable, false}};
    // One runtime serves all three cases, so each setStatus replaces the previous status before
    // isInternetAvailable is checked.
    for (const auto& [status, available] : cases) {
        runtime.reachability().setStatus(status);
        EXPECT_EQ(service::isInternetAvailable(), available);
    }
}

TEST_F(MessagesTest, AlertHasTheSingleOkButton) {
    service::showAlert("Connection Alert", "Please check internet connection");
    auto* alert = window.visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Connection Alert");
    EXPECT_EQ(alert->message(), "Please check internet connection");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    // Pressing the only button, index 0, is expected to remove the alert from the window.
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(window.visibleAlert(), nullptr);
}

TEST_F(MessagesTest, NoticeSitsBelowTheCentreAndGoesAfterThreeSeconds) {
    platform::ui::View& screen = window;
    service::showNotice(screen, "Please enter a valid username!");
    auto shown = overlays(screen);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->isNotice());
    EXPECT_EQ(shown[0]->labelText(), "Please enter a valid username!");
    // A margin of 10 and a y offset of 150 are what place the notice below the centre.
    EXPECT_EQ(shown[0]->margin(), 10);
    EXPECT_EQ(shown[0]->yOffset(), 150);
    // Advancing 2.9 s and then 0.1 s brackets the lifetime: the notice is still there just before
    // 3 s and gone once the total reaches 3.
    runtime.advance(2.9);
    EXPECT_EQ(overlays(screen).size(), 1u);
    runtime.advance(0.1);
    EXPECT_TRUE(overlays(screen).empty());
}

TEST_F(MessagesTest, ProgressOverlayCoversTheWindowAndEndsAtOnce) {
    service::ProgressOverlay progress;
    progress.showProgress("Connecting");
    progress.showProgress("Connecting");  // a second show replaces the first
    // A stacked second overlay would make this count 2.
    auto shown = overlays(window);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->labelText(), "Connecting");
    EXPECT_EQ(shown[0]->frame(), window.bounds());
    progress.endProgress();
    EXPECT_TRUE(overlays(window).empty());
    EXPECT_FALSE(progress.isShowing());
}

TEST_F(MessagesTest, EndingWithAMessageCountsDownWhileANewOverlayMayShow) {
    service::ProgressOverlay progress;
    progress.endProgressWithMessage("Request Error");
    EXPECT_TRUE(overlays(window).empty()) << "without an overlay nothing is shown";

    progress.showProgress("Connecting");
    // The overlay turns into the message and counts down while isShowing already reports false, so
    // the showProgress at 1 s adds a second overlay instead of reusing it.
    progress.endProgressWithMessage("Request Error");
    EXPECT_FALSE(progress.isShowing());
    runtime.advance(1);
    progress.showProgress("Connecting");
    auto shown = overlays(window);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->labelText(), "Request Error");
    // One second plus two makes three since the end, so the message is gone and only the new
    // Connecting overlay is left.
    runtime.advance(2);
    shown = overlays(window);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->labelText(), "Connecting");
}

}  // namespace
