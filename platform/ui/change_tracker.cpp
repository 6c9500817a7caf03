/*
 * Keeps one main-thread queue of marked views plus weakly held listeners. A node joins the queue
 * on its first mark, and each live listener is called then. Each queued node records its slot, so
 * forget() runs in constant time, and take() compacts the queue in place.
 */
#include "platform/ui/change_tracker.h"

#include <algorithm>

#include "platform/main_thread.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// The main thread's: every access asserts it.
std::vector<View*> queued;
std::vector<std::weak_ptr<ChangeListener>> listeners;

// The listeners still alive; the others are dropped.
std::vector<std::shared_ptr<ChangeListener>> liveListeners() {
    std::vector<std::shared_ptr<ChangeListener>> live;
    std::erase_if(listeners, [&](const auto& weak) {
        auto listener = weak.lock();
        if (!listener)
            return true;
        live.push_back(std::move(listener));
        return false;
    });
    return live;
}

const View& topAncestor(const View& node) {
    const View* top = &node;
    while (top->superview() != nullptr)
        top = top->superview();
    return *top;
}

}  // namespace

void ChangeQueue::listen(std::weak_ptr<ChangeListener> listener) {
    PLATFORM_ASSERT_MAIN_THREAD();
    listeners.push_back(std::move(listener));
}

void ChangeQueue::mark(View& node, unsigned marks) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Already queued: the bits merge and the listeners are not called again.
    if (node.marks_ != 0) {
        node.marks_ |= marks;
        return;
    }
    const auto live = liveListeners();
    // Without a live listener nothing is queued, so marks do not pile up.
    if (live.empty())
        return;
    node.marks_ = marks;
    node.queuedAt_ = queued.size();
    queued.push_back(&node);
    for (const auto& listener : live)
        (*listener)();
}

void ChangeQueue::forget(View& node) {
    PLATFORM_ASSERT_MAIN_THREAD();
    if (node.marks_ == 0)
        return;
    // The last one takes the gap: order does not matter to a pass.
    View* last = queued.back();
    // The moved entry's queuedAt_ is updated so every stored slot stays right; a node that is
    // itself last simply pops.
    queued[node.queuedAt_] = last;
    last->queuedAt_ = node.queuedAt_;
    queued.pop_back();
    node.marks_ = 0;
}

std::vector<MarkedNode> ChangeQueue::take(const Window& window) {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::vector<MarkedNode> taken;
    std::size_t kept = 0;
    for (View* node : queued) {
        const View& top = topAncestor(*node);
        // Nodes under another window are compacted forward and kept; all others lose their marks,
        // and only this window's nodes are returned.
        if (&top != &window && dynamic_cast<const Window*>(&top) != nullptr) {
            node->queuedAt_ = kept;
            queued[kept++] = node;
            continue;
        }
        if (&top == &window)
            taken.push_back({node, node->marks_});
        node->marks_ = 0;
    }
    queued.resize(kept);
    return taken;
}

}  // namespace platform::ui
