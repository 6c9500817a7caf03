// What lies over the screens: the navigation bar (and the keys that reach it), alerts and
// progress overlays.

#include <QAbstractButton>

#include "platform/qt/widgets/alert_overlay.h"
#include "platform/qt/widgets/hud_widget.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/progress_hud.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

// Each test starts with `top` pushed over `first`, so the bar shows a back button titled "Menu",
// the previous screen's title.
class Overlays : public HostTest {
  protected:
    Overlays() { openWindow(); }

    // The visible push button of the window whose text is `text`, or nullptr.
    QAbstractButton* buttonTitled(const QString& text) {
        // Syncs so widgets match the model before searching.
        host.syncNow();
        for (auto* button : host.findChildren<QAbstractButton*>()) {
            // Only visible buttons count, so buttons of hidden widgets are never returned.
            if (button->text() == text && button->isVisible())
                return button;
        }
        return nullptr;
    }
    void tapButton(const QString& text) {
        QAbstractButton* button = buttonTitled(text);
        // On failure, prints the title that was looked for.
        ASSERT_NE(button, nullptr) << text.toStdString();
        tapAt(button->mapTo(&host, button->rect().center()));
    }
};

TEST_F(Overlays, TheBackButtonNamesThePreviousScreenAndPopsTheStack) {
    tapButton("Menu");
    // The stack is checked only after runtime.advance(0).
    runtime.advance(0);
    EXPECT_EQ(navigation->topViewController(), first.get());
    // `first` is the bottom of the stack, so no back button shows.
    EXPECT_EQ(buttonTitled("Menu"), nullptr);
}

TEST_F(Overlays, AScreenMayHideTheBackButtonOrTheWholeBar) {
    top->navigationItem().setHidesBackButton(true);
    EXPECT_EQ(buttonTitled("Menu"), nullptr);

    auto label = addTo<Label>(screen(), {0, 0, 320, 20});
    // By default the screen extends under the bar, so its top lies at y 0 even with the bar shown.
    EXPECT_EQ(widgetOf(*label)->mapTo(&host, QPoint(0, 0)).y(), 0);
    top->setExtendsUnderTopBar(false);
    navigation->setNavigationBarHidden(true);
    EXPECT_EQ(widgetOf(*label)->mapTo(&host, QPoint(0, 0)).y(), 0);
    navigation->setNavigationBarHidden(false);
    // Shown again over a screen that no longer extends under it, the bar pushes the screen down by
    // its 44-point height.
    EXPECT_EQ(widgetOf(*label)->mapTo(&host, QPoint(0, 0)).y(), 44);
}

TEST_F(Overlays, BarItemsRunTheirActionsWhileEnabled) {
    int taps = 0;
    auto edit = std::make_shared<BarButtonItem>();
    edit->title = "Edit";
    edit->action = [&] { ++taps; };
    top->navigationItem().setRightBarButtonItems({edit});

    tapButton("Edit");
    EXPECT_EQ(taps, 1);
    edit->setEnabled(false);
    // The items are set again so the bar shows the disabled state. The tap then runs nothing.
    top->navigationItem().setRightBarButtonItems({edit});
    tapButton("Edit");
    EXPECT_EQ(taps, 1);
}

// The keyboard reaches the bar as other desktop apps do: Escape or Alt+Left goes back where a
// back button shows, F5 or Ctrl+R presses the screen's refresh item while it is enabled,
// Ctrl+Q closes the window.
TEST_F(Overlays, KeysGoBackRefreshAndQuit) {
    int refreshes = 0;
    auto refresh =
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Refresh, [&] { ++refreshes; });
    top->navigationItem().setRightBarButtonItems({refresh});
    host.syncNow();
    QTest::keyClick(&host, Qt::Key_F5);
    QTest::keyClick(&host, Qt::Key_R, Qt::ControlModifier);
    // F5 and Ctrl+R each press refresh once, which makes 2.
    EXPECT_EQ(refreshes, 2);
    refresh->setEnabled(false);
    top->navigationItem().setRightBarButtonItems({refresh});
    host.syncNow();
    QTest::keyClick(&host, Qt::Key_F5);
    EXPECT_EQ(refreshes, 2);

    // Not while an alert holds the screen.
    AlertView::show(std::make_shared<AlertView>("Wait", "", nullptr, "OK"));
    host.syncNow();
    // An open alert keeps Alt+Left from going back, so `top` stays on the stack.
    QTest::keyClick(&host, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(navigation->topViewController(), top.get());
    // Return in the alert dismisses it, so the keys reach the bar again.
    QTest::keyClick(host.alertOverlay(), Qt::Key_Return);
    host.syncNow();

    QTest::keyClick(&host, Qt::Key_Escape);
    runtime.advance(0);
    EXPECT_EQ(navigation->topViewController(), first.get());
    // The first screen has no back button: nothing more happens.
    QTest::keyClick(&host, Qt::Key_Left, Qt::AltModifier);
    runtime.advance(0);
    EXPECT_EQ(navigation->topViewController(), first.get());

    // Ctrl+Q closes the window, which leaves the host no longer visible.
    QTest::keyClick(&host, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(host.isVisible());
}

class Choice : public AlertViewDelegate {
  public:
    // Records each pressed button's index, in order.
    void alertViewClickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
    std::vector<int> clicked;
};

TEST_F(Overlays, AlertsShowOneAtATimeAndTheirButtonsDismissThem) {
    Choice choice;
    // "Cancel" has index 0 and "Delete" has index 1.
    AlertView::show(std::make_shared<AlertView>("Delete?", "All clips go.", &choice, "Cancel",
                                                std::vector<std::string>{"Delete"}));
    // The second alert waits while the first shows, so its "OK" button is not visible yet.
    AlertView::show(std::make_shared<AlertView>("Second", "", &choice, "OK"));
    host.syncNow();
    ASSERT_NE(host.alertOverlay(), nullptr);
    EXPECT_EQ(host.alertOverlay()->look().title, "Delete?");
    EXPECT_EQ(buttonTitled("OK"), nullptr);

    tapButton("Delete");
    // Pressing "Delete" reports index 1 and brings up the waiting alert.
    EXPECT_EQ(choice.clicked, std::vector<int>{1});
    host.syncNow();
    EXPECT_EQ(host.alertOverlay()->look().title, "Second");
    // Return in the alert presses the cancel button, index 0.
    QTest::keyClick(host.alertOverlay(), Qt::Key_Return);
    EXPECT_EQ(choice.clicked, (std::vector<int>{1, 0}));
    host.syncNow();
    EXPECT_EQ(host.alertOverlay(), nullptr);
}

TEST_F(Overlays, TheAlertHoldsOffTheScreenUnderIt) {
    int taps = 0;
    auto button = addTo<Button>(screen(), {0, 200, 320, 100});
    button->setAction([&] { ++taps; });
    AlertView::show(std::make_shared<AlertView>("Wait", "", nullptr, "OK"));
    // The alert covers the screen, so a tap on the button reaches nothing.
    tap(*button);
    EXPECT_EQ(taps, 0);
}

TEST_F(Overlays, AProgressOverlayBlocksTheWindowButANoticeDoesNot) {
    int taps = 0;
    auto button = addTo<Button>(screen(), {0, 0, 320, 100});
    button->setAction([&] { ++taps; });

    // Over the window, the overlay covers the bar too.
    auto hud = ProgressHUD::showHUDAddedTo(window(), false);
    hud->setLabelText("Connecting");
    tap(*button);
    tapButton("Menu");
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(navigation->topViewController(), top.get());

    hud->hide(false);
    // A notice does not block: the same tap now reaches the button.
    auto notice = ProgressHUD::showHUDAddedTo(screen(), false);
    notice->setNotice(true);
    notice->setLabelText("Please enter a valid username!");
    tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(Overlays, AnOverlayOverAScreenBelowTheBarLeavesTheBackButtonWithinReach) {
    int taps = 0;
    // The screen lies below the bar, so a HUD added to it covers only the screen's area and leaves
    // the bar free.
    top->setExtendsUnderTopBar(false);
    auto button = addTo<Button>(screen(), {0, 0, 320, 100});
    button->setAction([&] { ++taps; });

    auto hud = ProgressHUD::showHUDAddedTo(screen(), false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("Sending..");
    tap(*button);
    EXPECT_EQ(taps, 0);
    tapButton("Menu");
    runtime.advance(0);
    EXPECT_EQ(navigation->topViewController(), first.get());
}

TEST_F(Overlays, DetailsBreakAtCarriageReturnsAsAtLineFeeds) {
    auto hud = ProgressHUD::showHUDAddedTo(window(), false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("Connected");
    // Tabs become single spaces, and \r breaks a line as \n does. For example, "Connection: \t12
    // ms" becomes "Connection:  12 ms" with two spaces.
    hud->setDetailsLabelText("Server:\t127.0.0.1:8080\nConnection: \t12 ms\rFrames: \t4");
    auto* widget = dynamic_cast<platform::qt::HudWidget*>(widgetOf(*hud));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->look().details.toStdString(),
              "Server: 127.0.0.1:8080\nConnection:  12 ms\nFrames:  4");
}

// A notice longer than a line is read whole: it wraps at its words, within the window.
TEST_F(Overlays, ALongNoticeWrapsInsteadOfBeingCut) {
    // Each notice is hidden after measuring, so the next one starts alone.
    const auto boxOf = [&](const std::string& text) {
        auto notice = ProgressHUD::showHUDAddedTo(screen(), false);
        notice->setNotice(true);
        notice->setMode(ProgressHUDMode::Text);
        notice->setLabelText(text);
        sync();
        auto* widget = dynamic_cast<platform::qt::HudWidget*>(widgetOf(*notice));
        // A missing widget gives an empty box, which fails the check below for the short text.
        const QRectF box = widget != nullptr ? widget->boxRect() : QRectF();
        notice->hide(false);
        return box;
    };
    const QRectF shortBox = boxOf("Recording ready");
    const QRectF longBox = boxOf("Recording ready: WDL7730021A 00:25:22 and more words to wrap");
    ASSERT_FALSE(shortBox.isEmpty());
    // A second line at least.
    EXPECT_GT(longBox.height(), shortBox.height() + 10);
    // Wrapping keeps the box within the window's width.
    EXPECT_LE(longBox.width(), window().bounds().width);
}

}  // namespace
}  // namespace host_testing
