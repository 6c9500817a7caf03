/*
 * HostTree mirrors a ui::Window's view tree as Qt widgets. It keeps one entry per node, keyed by
 * the node's address, holding a weak pointer to the node, its binding and the child keys it last
 * showed. update either rebuilds everything for a new window or walks the marked changes, placing
 * and applying nodes and re-syncing child lists. Nodes that fall out of a child list are queued in
 * left_ and dropped only after the walk, and only if they no longer hang in the window, so a node
 * moved to another parent keeps its widgets.
 */
#include "platform/qt/host_tree.h"

#include <QGraphicsOpacityEffect>
#include <algorithm>

namespace platform::qt {
namespace {

// Frames are in points, one point a pixel; edges are rounded so neighbours stay flush.
QRect toQRect(const ui::Rect& frame) {
    // Both edges are rounded, not the width: x 0.4 and width 10.2 give left 0 and right
    // round(10.6) = 11, and a neighbour starting at 10.6 also starts at 11, so no gap opens.
    const int left = qRound(frame.x), top = qRound(frame.y);
    return QRect(left, top, qRound(frame.x + frame.width) - left,
                 qRound(frame.y + frame.height) - top);
}

// At alpha 1 or more any opacity effect is removed. Below 1 an existing effect is reused, or a new
// one is made with the widget as its parent.
void applyAlpha(QWidget& widget, double alpha) {
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (alpha >= 1) {
        if (effect != nullptr)
            widget.setGraphicsEffect(nullptr);
        return;
    }
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

}  // namespace

// Clearing destroys every binding while the tree still exists.
HostTree::~HostTree() {
    clear();
}

// Forgetting the window makes the next update rebuild everything.
void HostTree::clear() {
    entries_.clear();
    rootChildren_.clear();
    left_.clear();
    window_ = nullptr;
}

// Null for an unknown node or one that has died, even if its entry is still stored.
QWidget* HostTree::widgetFor(const ui::View& node) const {
    auto it = entries_.find(&node);
    if (it == entries_.end() || it->second.node.expired())
        return nullptr;
    return it->second.binding->widget();
}

void HostTree::update(ui::Window& window, const std::vector<ui::MarkedNode>& changes) {
    // On the first update or a different window the whole tree is rebuilt and the changes are
    // ignored.
    if (&window != window_) {
        clear();
        window_ = &window;
        syncChildren(window, rootChildren_, true);
        return;
    }
    for (const auto& [node, marks] : changes) {
        // A subtree mark makes the node and all of its descendants apply again.
        const bool deep = marks & ui::kSubtreeChanged;
        if (node == &window) {
            if (marks & (ui::kChildrenChanged | ui::kSubtreeChanged))
                syncChildren(window, rootChildren_, deep);
            continue;  // the window's own look is the host's to show
        }
        // A node without widgets is placed, whole, with its parent's children.
        Entry* entry = presented(*node);
        // No live entry yet: the parent's syncChildren will make and place it.
        if (entry == nullptr)
            continue;
        if (deep) {
            syncNode(*node, *entry, true);
            continue;
        }
        if (marks & ui::kNodeChanged)
            syncNode(*node, *entry, false);
        if (marks & ui::kChildrenChanged)
            syncChildren(*node, entry->children, false);
    }
    // Dropping waits until every change is handled, so a node moved to a later parent is found in
    // the window first.
    dropLeft();
}

HostTree::Entry* HostTree::presented(const ui::View& node) {
    auto it = entries_.find(&node);
    if (it == entries_.end() || it->second.node.expired() || !it->second.binding->widget())
        return nullptr;
    return &it->second;
}

// at() throws for a node without an entry; callers reach it only for the window or nodes already
// entered.
QWidget* HostTree::childHost(const ui::View& node) {
    if (&node == window_)
        return root_;
    return entries_.at(&node).binding->childHost();
}

QPoint HostTree::childOrigin(const ui::View& node) {
    // The window's children, and nodes not presented, get a zero origin.
    const Entry* entry = &node == window_ ? nullptr : presented(node);
    return entry != nullptr ? entry->binding->childOrigin() : QPoint();
}

HostTree::Entry& HostTree::entryFor(ui::View& node, bool& made) {
    // An entry that exists but whose node died or whose binding has no widget counts as new, which
    // covers a new node at a reused address.
    made = presented(node) == nullptr;
    Entry& entry = entries_[&node];
    if (!made)
        return entry;
    // New, or a node born at the address of one that died: the old one's subviews go too.
    for (const ui::View* child : std::exchange(entry.children, {}))
        left_.push_back(child);
    entry.node = node.weak_from_this();
    entry.binding = makeBinding(node, *window_, context_);
    return entry;
}

void HostTree::syncNode(ui::View& node, Entry& entry, bool deep) {
    // The superview's binding supplies the offset, so children of scrolled content move with it.
    const QPoint origin = node.superview() != nullptr ? childOrigin(*node.superview()) : QPoint();
    place(*entry.binding, node, entry.binding->widget()->parentWidget(), origin);
    entry.binding->apply(node);
    if (deep)
        syncChildren(node, entry.children, true);
}

void HostTree::syncChildren(ui::View& parent, std::vector<const ui::View*>& shown, bool deep) {
    QWidget* host = childHost(parent);
    const QPoint origin = childOrigin(parent);
    // A copy: the model must not change under the walk, but a reference would not survive it.
    const auto subviews = parent.subviews();
    std::vector<const ui::View*> keys;
    keys.reserve(subviews.size());
    bool anyMade = false;
    for (const auto& subview : subviews) {
        bool made = false;
        Entry& entry = entryFor(*subview, made);
        anyMade |= made;
        place(*entry.binding, *subview, host, origin);
        // A new entry is applied and walked deeply even in a shallow sync, since nothing of it has
        // been shown yet.
        if (made || deep) {
            entry.binding->apply(*subview);
            syncChildren(*subview, entry.children, true);
        }
        keys.push_back(subview.get());
    }
    // With the same order and nothing new, raising and leftover checks are skipped.
    if (keys == shown && !anyMade)
        return;
    // Later subviews lie on top.
    for (const ui::View* key : keys)
        entries_.at(key).binding->widget()->raise();
    // Keys that were shown before but are missing now go to left_ and are dropped later.
    for (const ui::View* key : shown) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            left_.push_back(key);
    }
    shown = std::move(keys);
}

void HostTree::place(Binding& binding, ui::View& node, QWidget* host, QPoint origin) {
    QWidget& widget = *binding.widget();
    if (widget.parentWidget() != host)
        widget.setParent(host);
    const QRect frame = toQRect(node.frame()).translated(origin);
    if (widget.geometry() != frame)
        widget.setGeometry(frame);
    applyAlpha(widget, node.alpha());
    const bool passes = binding.passesInput(node);
    if (widget.testAttribute(Qt::WA_TransparentForMouseEvents) != passes)
        widget.setAttribute(Qt::WA_TransparentForMouseEvents, passes);
    // A view this faint takes no touches either.
    const bool shown = !node.isHidden() && node.alpha() > 0.01 && binding.isShown(node);
    // isHidden() equal to shown means the widget's state disagrees, so setVisible runs only on a
    // change.
    if (widget.isHidden() == shown)
        widget.setVisible(shown);
}

void HostTree::dropLeft() {
    // Dropping may add the subviews of what it drops.
    while (!left_.empty()) {
        const ui::View* key = left_.back();
        left_.pop_back();
        drop(key);
    }
}

void HostTree::drop(const ui::View* key) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return;
    // Moved elsewhere in the window: it keeps its widgets.
    if (const auto node = it->second.node.lock(); node && hangsInWindow(*node))
        return;
    for (const ui::View* child : it->second.children)
        left_.push_back(child);
    entries_.erase(it);
}

// Walks superviews up to the root; a node in a detached subtree ends at some other root.
bool HostTree::hangsInWindow(const ui::View& node) const {
    const ui::View* top = &node;
    while (top->superview() != nullptr)
        top = top->superview();
    return top == window_;
}

}  // namespace platform::qt
