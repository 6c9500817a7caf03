#pragma once
// The Qt host: a phone-sized window that presents the application's UI model. It shows
// the launch picture until the application has a window, then mirrors the window's
// views as widgets, with the navigation bar, the alert on top and the progress
// overlays; the user's input goes back to the model as model calls.

#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/qt/host_binding.h"
#include "platform/ui/application.h"

namespace platform::qt {

class AlertOverlay;
class HostTree;
class LaunchView;
class ViewWidget;

class HostWindow : public QWidget {
  public:
    // A window of `points` (1 point = 1 device-independent pixel), 320x568 by default.
    explicit HostWindow(QSize points = QSize(320, 568), QString windowTitle = {},
                        QWidget* parent = nullptr);
    ~HostWindow() override;

    // Presents `application` (which must outlive the host) from now on; the model is
    // re-read whenever it changes.
    void present(ui::Application& application);
    // Brings the widgets in line with the model now.
    void syncNow();
    // A picture of the window as it is now (after syncNow()).
    QImage screenshot();

    // The widget presenting `node`, or nullptr (for tests and tools).
    QWidget* widgetFor(const ui::View& node) const;
    // The alert on screen, or nullptr.
    AlertOverlay* alertOverlay() const;

  private:
    void syncIfChanged();
    void requestSync();
    void syncAlert(ui::Window& window);
    void syncFocus();

    ui::Application* application_ = nullptr;
    ui::Window* window_ = nullptr;  // the model window the widgets mirror
    HostContext context_;
    ViewWidget* content_;
    AlertOverlay* alert_;
    LaunchView* launch_;
    std::unique_ptr<HostTree> tree_;
    const ui::AlertView* shownAlert_ = nullptr;
    QTimer poll_;
    std::uint64_t generation_ = 0;
    bool syncPending_ = false;
};

}  // namespace platform::qt
