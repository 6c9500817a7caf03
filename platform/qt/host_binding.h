#pragma once
// A binding ties one node of the UI model to the widget that presents it: it brings the
// widget in line with the node and turns the user's input on the widget into calls on
// the node. It holds the node weakly, so input never reaches a destroyed node.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::qt {

// What the bindings share with the host.
struct HostContext {
    // Input changed the model: the host brings the widgets in line soon after.
    std::function<void()> requestSync;
    // True while the host moves widgets about, when focus changes are not the user's.
    bool syncing = false;
};

class Binding {
  public:
    explicit Binding(QWidget* widget) : widget_(widget) {}
    // The widget goes with the binding.
    virtual ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    QWidget* widget() const { return widget_; }
    // Where the widgets of the node's subviews go.
    virtual QWidget* childHost() const { return widget_; }
    // Where the node's own (0, 0) lies in childHost(): a host may reach above it.
    virtual QPoint childOrigin() const { return {}; }
    // Whether the node shows at all, beyond being hidden or transparent.
    virtual bool isShown(const ui::View&) const { return true; }
    // Whether presses go through the node to what lies under it.
    virtual bool passesInput(const ui::View& node) const {
        return !node.isUserInteractionEnabled();
    }
    // Brings the widget's own look in line with `node`; the host has placed it already.
    virtual void apply(ui::View& node) = 0;

  private:
    QPointer<QWidget> widget_;
};

// The binding that presents `node`, made with its widget, in the window `window`.
std::unique_ptr<Binding> makeBinding(ui::View& node, const ui::Window& window,
                                     HostContext& context);

// Locks a weakly held node for an input handler; nullptr once it is gone.
template <class T>
std::shared_ptr<T> lockNode(const std::weak_ptr<ui::View>& node) {
    return std::dynamic_pointer_cast<T>(node.lock());
}

}  // namespace platform::qt
