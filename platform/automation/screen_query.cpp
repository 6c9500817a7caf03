/*
 * Finds what the user sees on the key window's visible screen. currentScreen picks the window, its
 * visible controller and that controller's view, and the other queries start from that Screen.
 * forEachShown walks the shown view tree depth first through walk and childrenInOrder, and the
 * visitor's answer decides whether to go into a view, pass over its subtree or end the whole walk.
 * shownOverlays and findShown are built on that walk, and barItems reads the navigation item of
 * the screen. The flat-row helpers convert between a section and row pair and a row count that
 * runs on across sections.
 */
#include "platform/automation/screen_query.h"

#include <algorithm>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/navigation_controller.h"

namespace platform::automation {
namespace {

bool shown(const ui::View& view) {
    // A view with alpha 0 counts as not shown, so walk leaves out its whole subtree as it does for
    // a hidden one.
    return !view.isHidden() && view.alpha() > 0;
}

std::vector<ui::View*> childrenInOrder(ui::View& view) {
    std::vector<ui::View*> children;
    auto* table = dynamic_cast<ui::TableView*>(&view);
    if (table == nullptr) {
        for (const auto& subview : view.subviews())
            children.push_back(subview.get());
        return children;
    }
    // The header is added here only when it is not already a direct subview. One that is a direct
    // subview comes from the loop below, so it is never listed twice.
    ui::View* header = table->tableHeaderView();
    if (header != nullptr && header->superview() != table)
        children.push_back(header);
    // Cells among the subviews are left out here. They are added from visibleCells instead, so
    // they come in the order visibleCells yields them and not in subview order.
    for (const auto& subview : view.subviews())
        if (dynamic_cast<ui::TableViewCell*>(subview.get()) == nullptr)
            children.push_back(subview.get());
    for (const auto& [indexPath, cell] : table->visibleCells())
        children.push_back(cell.get());
    return children;
}

// Returns false once the visit asked to stop.
bool walk(ui::View& view, const std::function<Visit(ui::View&)>& visit) {
    // A view that is not shown ends only its own branch. Returning true lets its siblings still be
    // visited.
    if (!shown(view))
        return true;
    switch (visit(view)) {
        case Visit::Stop:
            return false;
        case Visit::Skip:
            return true;
        case Visit::Descend:
            break;
    }
    // A false from any descendant goes back up through every level, so no later sibling anywhere
    // is visited after a Stop.
    for (ui::View* child : childrenInOrder(view))
        if (!walk(*child, visit))
            return false;
    return true;
}

// Views in `except` are matched by address, and their subtrees are not searched. A HUD is never
// searched inside either, whether it is showing or not.
void collectOverlays(ui::View& root, const std::vector<const ui::View*>& except,
                     std::vector<ui::ProgressHUD*>& out) {
    forEachShown(root, [&](ui::View& view) {
        if (std::find(except.begin(), except.end(), &view) != except.end())
            return Visit::Skip;
        if (auto* hud = dynamic_cast<ui::ProgressHUD*>(&view)) {
            if (hud->isShowing())
                out.push_back(hud);
            return Visit::Skip;
        }
        return Visit::Descend;
    });
}

// Returns "" for None and for the spacers. itemText calls this only for items that are not None,
// and showsSomething filters out the spacers before that.
std::string systemItemName(ui::BarButtonSystemItem item) {
    switch (item) {
        case ui::BarButtonSystemItem::Refresh:
            return "refresh";
        case ui::BarButtonSystemItem::Trash:
            return "trash";
        case ui::BarButtonSystemItem::Done:
            return "done";
        case ui::BarButtonSystemItem::Cancel:
            return "cancel";
        case ui::BarButtonSystemItem::Add:
            return "add";
        case ui::BarButtonSystemItem::Action:
            return "action";
        case ui::BarButtonSystemItem::Info:
            return "info";
        case ui::BarButtonSystemItem::None:
        case ui::BarButtonSystemItem::FixedSpace:
        case ui::BarButtonSystemItem::FlexibleSpace:
            break;
    }
    return "";
}

// Gaps and stopped, hidden indicators show nothing.
bool showsSomething(const ui::BarButtonItem& item) {
    if (item.systemItem == ui::BarButtonSystemItem::FixedSpace ||
        item.systemItem == ui::BarButtonSystemItem::FlexibleSpace)
        return false;
    // An item with no custom view always counts as showing. One with a custom view counts only
    // while that view is not hidden.
    return !item.customView() || !item.customView()->isHidden();
}

std::string itemText(const ui::BarButtonItem& item) {
    // A custom view is reported only by whether it is animating, not by what it shows.
    if (item.customView())
        return item.customView()->isAnimating() ? "(busy)" : "(idle)";
    return item.systemItem == ui::BarButtonSystemItem::None ? item.title
                                                            : systemItemName(item.systemItem);
}

}  // namespace

std::optional<Screen> currentScreen() {
    ui::Window* window = ui::Window::keyWindow();
    if (window == nullptr)
        return std::nullopt;
    ui::ViewController* controller = window->visibleViewController();
    if (controller == nullptr)
        return std::nullopt;
    return Screen{window, controller, &controller->view()};
}

void forEachShown(ui::View& root, const std::function<Visit(ui::View&)>& visit) {
    walk(root, visit);
}

std::vector<ui::ProgressHUD*> shownOverlays(const Screen& screen) {
    std::vector<ui::ProgressHUD*> overlays;
    // The first pass goes over the screen's own view with nothing left out.
    collectOverlays(*screen.view, {}, overlays);
    // Then the window's own, including those over the navigation stack's view; the screens'
    // views are left out so that a screen underneath does not show its overlays.
    std::vector<const ui::View*> screens{screen.view};
    // The list that is left out holds the screen's view, which was already searched, and every
    // loaded view of the navigation stack or of the root controller.
    ui::ViewController* root = screen.window->rootViewController();
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(root)) {
        for (const auto& controller : navigation->viewControllers())
            if (controller->isViewLoaded())
                screens.push_back(&controller->view());
    } else if (root != nullptr && root->isViewLoaded()) {
        screens.push_back(&root->view());
    }
    // HUDs inside any listed view are passed over. Those found are the ones attached to the window
    // or to views outside the screens, such as the navigation controller's own view.
    collectOverlays(*screen.window, screens, overlays);
    return overlays;
}

std::vector<BarItem> barItems(const Screen& screen) {
    std::vector<BarItem> items;
    ui::NavigationController* navigation = screen.controller->navigationController();
    // No navigation controller or a hidden bar gives an empty list.
    if (navigation == nullptr || navigation->isNavigationBarHidden())
        return items;
    ui::NavigationItem& navigationItem = screen.controller->navigationItem();
    const auto& stack = navigation->viewControllers();
    auto here = std::find_if(stack.begin(), stack.end(),
                             [&](const auto& c) { return c.get() == screen.controller; });
    // A left item takes the place of the back button. The back button appears only when the screen
    // is in the stack below its first entry and the back button is not hidden. For a stack [A
    // titled "Inbox", B], screen B with no left item gives Back "Inbox", and "Back" when A has no
    // title.
    if (const auto& left = navigationItem.leftBarButtonItem(); left && showsSomething(*left)) {
        items.push_back({BarItem::Kind::Left, itemText(*left), left});
    } else if (here != stack.end() && here != stack.begin() && !navigationItem.hidesBackButton()) {
        const std::string& previous = (*std::prev(here))->title();
        items.push_back({BarItem::Kind::Back, previous.empty() ? "Back" : previous, nullptr});
    }
    // Right items are added in the order rightBarButtonItems gives them, each after the left or
    // back item.
    for (const auto& right : navigationItem.rightBarButtonItems())
        if (showsSomething(*right))
            items.push_back({BarItem::Kind::Right, itemText(*right), right});
    return items;
}

// Adds the row counts of every earlier section to the row. With sections of 3 and 2 rows, {section
// 1, row 1} gives 3 + 1 = 4.
int flatRowIndex(const ui::TableView& table, ui::IndexPath indexPath) {
    int index = indexPath.row;
    for (int section = 0; section < indexPath.section; ++section)
        index += table.numberOfRowsInSection(section);
    return index;
}

std::optional<ui::IndexPath> indexPathForFlatRow(const ui::TableView& table, int row) {
    if (row < 0)
        return std::nullopt;
    // Removes each section's row count until the row falls inside a section. For example, 4 passes
    // section 0 (3 rows), leaving 1, which lies inside section 1, so the result is {1, 1}. A
    // negative row, or one at or past the total, gives nullopt.
    for (int section = 0; section < table.numberOfSections(); ++section) {
        const int rows = table.numberOfRowsInSection(section);
        if (row < rows)
            return ui::IndexPath{section, row};
        row -= rows;
    }
    return std::nullopt;
}

}  // namespace platform::automation
