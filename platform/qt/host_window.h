#pragma once
// The Qt host: a phone-sized window that presents the application's UI model. It shows
// the launch picture until the application has a window, then mirrors the window's
// views as widgets, with the navigation bar, the alert on top and the progress
// overlays; the user's input goes back to the model as model calls.
// The user may resize the window: the model window takes its size (landscape when wider
// than tall). Ctrl+Left and Ctrl+Right turn it where the app allows (the model decides;
// the host then takes the model window's size).

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/host_binding.h"
#include "platform/qt/keyboard_focus.h"
#include "platform/ui/application.h"
#include "platform/ui/change_tracker.h"
#include "platform/window_shown.h"

namespace platform::qt {

class AlertOverlay;
class HostTree;
class LaunchView;
class NavigationBar;
class ViewWidget;

class HostWindow : public QWidget {
  public:
    // A window of `points` (1 point = 1 device-independent pixel), 320x568 by default.
    explicit HostWindow(QSize points = QSize(320, 568), QString windowTitle = {},
                        QWidget* parent = nullptr);
    ~HostWindow() override;

    // Presents `application` (which must outlive the host) from now on; the widgets
    // follow the model's changes at the next turn of the event loop.
    void present(ui::Application& application);
    // Turns the app's window to landscape as soon as it has one, when the app allows it.
    void startInLandscape() { startLandscape_ = true; }
    // Ctrl+Left / Ctrl+Right: from upright to that side, from landscape back upright.
    // False when the app does not allow it (nothing changes).
    bool turn(bool left);
    // Brings the widgets in line with the model now: those of the nodes that changed.
    void syncNow();
    // A picture of the window as it is now (after syncNow()).
    QImage screenshot();
    // A map shown now still waits for tiles it wants.
    bool isLoadingTiles() const;

    // The widget presenting `node`, or nullptr (for tests and tools).
    QWidget* widgetFor(const ui::View& node) const;
    // The alert on screen, or nullptr.
    AlertOverlay* alertOverlay() const;
    // Keeps `shown` (which must outlive the host) saying whether the desktop shows the
    // window: not while it is minimized or hidden.
    void reportShownTo(WindowShown& shown);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // A key's press on the shown navigation bars, topmost first, until one takes it;
    // nothing while an alert holds the screen.
    void pressOnBar(const std::function<bool(NavigationBar&)>& press);
    void requestSync();
    // Takes up a model window seen for the first time: it gets the host's size.
    void adopt(ui::Window& window);
    void syncAlert(ui::Window& window);
    void syncFocus();
    void reportShown();

    ui::Application* application_ = nullptr;
    ui::Window* window_ = nullptr;   // the model window the widgets mirror
    ui::Window* adopted_ = nullptr;  // the last one given the host's size
    HostContext context_;
    ViewWidget* content_;
    AlertOverlay* alert_;
    LaunchView* launch_;
    std::unique_ptr<HostTree> tree_;
    KeyboardFocus keyboardFocus_{*this};
    QMetaObject::Connection focusWatch_;
    const ui::AlertView* shownAlert_ = nullptr;
    bool syncPending_ = false;
    bool startLandscape_ = false;
    WindowShown* shown_ = nullptr;
    // The model calls it when a node changes; it goes with the host.
    std::shared_ptr<ui::ChangeListener> onChange_;
};

}  // namespace platform::qt
