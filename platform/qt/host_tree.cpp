#include "platform/qt/host_tree.h"

#include <QGraphicsOpacityEffect>

namespace platform::qt {
namespace {

// Frames are in points, one point a pixel; edges are rounded so neighbours stay flush.
QRect toQRect(const ui::Rect& frame) {
    const int left = qRound(frame.x), top = qRound(frame.y);
    return QRect(left, top, qRound(frame.x + frame.width) - left,
                 qRound(frame.y + frame.height) - top);
}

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

HostTree::~HostTree() {
    clear();
}

void HostTree::clear() {
    entries_.clear();
    rootOrder_.clear();
}

QWidget* HostTree::widgetFor(const ui::View& node) const {
    auto it = entries_.find(&node);
    if (it == entries_.end() || it->second.node.expired())
        return nullptr;
    return it->second.binding->widget();
}

void HostTree::sync(ui::Window& window) {
    ++pass_;
    syncChildren(window, root_, rootOrder_, window);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.pass != pass_)
            it = entries_.erase(it);
        else
            ++it;
    }
}

HostTree::Entry& HostTree::entryFor(ui::View& node, const ui::Window& window) {
    Entry& entry = entries_[&node];
    if (entry.binding && !entry.node.expired() && entry.binding->widget() != nullptr)
        return entry;
    // New, or a node born at the address of one that died: a fresh binding.
    entry.node = node.weak_from_this();
    entry.binding = makeBinding(node, window, context_);
    entry.childOrder.clear();
    return entry;
}

void HostTree::place(Binding& binding, ui::View& node, QWidget* host) {
    QWidget& widget = *binding.widget();
    if (widget.parentWidget() != host)
        widget.setParent(host);
    const QRect frame = toQRect(node.frame());
    if (widget.geometry() != frame)
        widget.setGeometry(frame);
    applyAlpha(widget, node.alpha());
    const bool passes = binding.passesInput(node);
    if (widget.testAttribute(Qt::WA_TransparentForMouseEvents) != passes)
        widget.setAttribute(Qt::WA_TransparentForMouseEvents, passes);
    // A view this faint takes no touches either.
    const bool shown = !node.isHidden() && node.alpha() > 0.01 && binding.isShown(node);
    if (widget.isHidden() == shown)
        widget.setVisible(shown);
}

void HostTree::syncChildren(ui::View& parent, QWidget* host, std::vector<QWidget*>& order,
                            const ui::Window& window) {
    // A copy: the model must not change under the walk, but a reference would not survive it.
    const auto subviews = parent.subviews();
    std::vector<QWidget*> widgets;
    widgets.reserve(subviews.size());
    for (const auto& subview : subviews) {
        Entry& entry = entryFor(*subview, window);
        entry.pass = pass_;
        Binding& binding = *entry.binding;
        place(binding, *subview, host);
        binding.apply(*subview);
        widgets.push_back(binding.widget());
        syncChildren(*subview, binding.childHost(), entry.childOrder, window);
    }
    // Later subviews lie on top.
    if (widgets != order) {
        for (QWidget* widget : widgets)
            widget->raise();
        order = std::move(widgets);
    }
}

}  // namespace platform::qt
