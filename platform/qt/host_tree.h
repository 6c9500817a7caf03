#pragma once
// Mirrors the window's view tree as widgets: one binding per model node, keyed by the
// node, reused while the node stays in the tree and dropped once it leaves. An update
// touches only the nodes the model marked changed (see change_tracker.h).

#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/qt/host_binding.h"
#include "platform/ui/change_tracker.h"
#include "platform/ui/window.h"

namespace platform::qt {

class HostTree {
  public:
    HostTree(QWidget* root, HostContext& context) : root_(root), context_(context) {}
    ~HostTree();
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    // Brings the widgets of the marked nodes of `window` in line with them; those of the
    // whole window when it is not the one shown so far.
    void update(ui::Window& window, const std::vector<ui::MarkedNode>& changes);
    // Drops every widget.
    void clear();
    // The widget presenting `node`, or nullptr when it has none.
    QWidget* widgetFor(const ui::View& node) const;

  private:
    struct Entry {
        // Weak: a node that died while its address was reused is told apart.
        std::weak_ptr<ui::View> node;
        std::unique_ptr<Binding> binding;
        std::vector<const ui::View*> children;  // as last placed
    };

    // The entry presenting `node`, or nullptr when it has none (or one of a dead node).
    Entry* presented(const ui::View& node);
    // Places the subviews of `parent`; `deep` also brings every node under them in line.
    // Subviews new to the tree are always brought in line whole.
    void syncChildren(ui::View& parent, std::vector<const ui::View*>& shown, bool deep);
    void syncNode(ui::View& node, Entry& entry, bool deep);
    QWidget* childHost(const ui::View& node);
    QPoint childOrigin(const ui::View& node);
    // The entry for `node`, made when it has none; `made` tells which.
    Entry& entryFor(ui::View& node, bool& made);
    // Drops the widgets of the nodes that left the window (those in `left` and under them).
    void dropLeft();
    void drop(const ui::View* key);
    bool hangsInWindow(const ui::View& node) const;
    static void place(Binding& binding, ui::View& node, QWidget* host, QPoint origin);

    QWidget* root_;
    HostContext& context_;
    ui::Window* window_ = nullptr;
    std::unordered_map<const ui::View*, Entry> entries_;
    std::vector<const ui::View*> rootChildren_;
    std::vector<const ui::View*> left_;  // taken out of a parent during this update
};

}  // namespace platform::qt
