#pragma once
// The widget host over a hand-made app on the headless runtime: a window with a
// navigation stack whose top screen the test fills, presented by a shown HostWindow.
// Input goes in through the window as a user's would.

#include <gtest/gtest.h>

#include <QPoint>
#include <QTest>
#include <memory>
#include <string>

#include "platform/headless/headless_runtime.h"
#include "platform/qt/host_window.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace host_testing {

using namespace platform::ui;

// A screen with an empty view the size of the phone.
class Screen : public ViewController {
  public:
    explicit Screen(std::string title) : ViewController("") { setTitle(std::move(title)); }
    std::string screenName() const override { return "Screen"; }
    std::shared_ptr<View> loadView() override {
        auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
        root->setBackgroundColor(Color::white());
        return root;
    }
};

class Delegate : public ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const LaunchOptions&) override { return true; }
    Window* window() const override { return window_.get(); }
    std::unique_ptr<Window> window_;
};

template <class T>
std::shared_ptr<T> addTo(View& parent, Rect frame) {
    auto view = std::make_shared<T>(frame);
    parent.addSubview(view);
    return view;
}

class HostTest : public ::testing::Test {
  protected:
    HostTest() {
        host.present(*application);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    ~HostTest() override {
        application.reset();
        runtime.runLoop().runUntilIdle();
    }

    // Makes the window with `first` under the screen `top` and shows it.
    void openWindow() {
        delegate->window_ = std::make_unique<Window>(Rect{0, 0, 320, 568});
        navigation = std::make_shared<NavigationController>(first);
        delegate->window_->setRootViewController(navigation);
        delegate->window_->makeKeyAndVisible();
        navigation->pushViewController(top, false);
        host.syncNow();
    }
    Window& window() { return *delegate->window_; }
    View& screen() { return top->view(); }

    QWidget* widgetOf(const View& node) {
        host.syncNow();
        return host.widgetFor(node);
    }
    // A tap at a point of the window, as the user makes it.
    void tapAt(QPoint point) {
        host.syncNow();
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
    }
    // A tap in the middle of the widget presenting `node`.
    void tap(const View& node) {
        QWidget* widget = widgetOf(node);
        ASSERT_NE(widget, nullptr);
        tapAt(widget->mapTo(&host, widget->rect().center()));
    }

    platform::headless::HeadlessRuntime runtime;
    Delegate* delegate = new Delegate;
    std::unique_ptr<Application> application{
        std::make_unique<Application>(std::unique_ptr<ApplicationDelegate>(delegate))};
    std::shared_ptr<Screen> first = std::make_shared<Screen>("Menu");
    std::shared_ptr<Screen> top = std::make_shared<Screen>("Devices");
    std::shared_ptr<NavigationController> navigation;
    platform::qt::HostWindow host{QSize(320, 568), "Tracker"};
};

}  // namespace host_testing
