#pragma once
// Mirrors the window's view tree as widgets: one binding per model node, keyed by the
// node, reused while the node stays in the tree and dropped once it leaves.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/qt/host_binding.h"
#include "platform/ui/window.h"

namespace platform::qt {

class HostTree {
  public:
    HostTree(QWidget* root, HostContext& context) : root_(root), context_(context) {}
    ~HostTree();
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    // Brings the widgets under the root in line with the subviews of `window`.
    void sync(ui::Window& window);
    // Drops every widget.
    void clear();
    // The widget presenting `node`, or nullptr when it has none.
    QWidget* widgetFor(const ui::View& node) const;

  private:
    struct Entry {
        // Weak: a node that died while its address was reused is told apart.
        std::weak_ptr<ui::View> node;
        std::unique_ptr<Binding> binding;
        std::vector<QWidget*> childOrder;
        std::uint64_t pass = 0;
    };

    void syncChildren(ui::View& parent, QWidget* host, std::vector<QWidget*>& order,
                      const ui::Window& window);
    Entry& entryFor(ui::View& node, const ui::Window& window);
    static void place(Binding& binding, ui::View& node, QWidget* host);

    QWidget* root_;
    HostContext& context_;
    std::unordered_map<const ui::View*, Entry> entries_;
    std::vector<QWidget*> rootOrder_;
    std::uint64_t pass_ = 0;
};

}  // namespace platform::qt
