#pragma once
// Per-node change marks. A change to a node of the UI model marks that node; adding,
// removing or reordering subviews marks the parent's children; a node added to a parent is
// marked whole, since it may have changed while it hung nowhere. While a runtime presents
// the model, marked nodes queue up until it takes them for an update pass that touches
// only them; it hears of each node queued, so it can schedule that pass. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::ui {

class View;
class Window;

enum ChangeMark : unsigned {
    kNodeChanged = 1,      // the node's own state
    kChildrenChanged = 2,  // its list of subviews
    kSubtreeChanged = 4,   // anything at or under it
};

struct MarkedNode {
    View* node;
    unsigned marks;  // ChangeMark bits
};

using ChangeListener = std::function<void()>;

class ChangeQueue {
  public:
    // Held weakly: a listener goes away with its owner. Nodes queue only while one listens.
    static void listen(std::weak_ptr<ChangeListener> listener);
    static void mark(View& node, unsigned marks);
    // Hands over the queued nodes that hang under `window` (the window included) and
    // clears their marks. Nodes that hang nowhere are dropped: placing them again marks
    // them whole. Those of other windows stay queued for their runtime.
    static std::vector<MarkedNode> take(const Window& window);

  private:
    friend class View;
    // A node going away leaves the queue.
    static void forget(View& node);
};

// Stores `value` in `field`; true when it differed.
template <class T, class U>
bool storeIfChanged(T& field, U&& value) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

}  // namespace platform::ui
