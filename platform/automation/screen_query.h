#pragma once
// Finding what a user sees: the visible screen of the key window, its views in tree
// order (hidden and fully transparent subtrees left out), its overlays, its bar items.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/progress_hud.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace platform::automation {

struct Screen {
    ui::Window* window = nullptr;
    ui::ViewController* controller = nullptr;  // the visible screen
    ui::View* view = nullptr;                  // its view
};

// The key window's visible screen, or nullopt when no window or screen is shown.
std::optional<Screen> currentScreen();

enum class Visit { Descend, Skip, Stop };

// Visits `root` and its shown descendants depth first. A table's children come as: its
// header, its other subviews, then its materialised cells in row order.
void forEachShown(ui::View& root, const std::function<Visit(ui::View&)>& visit);

// The first shown view under `root` of type T that satisfies `match`.
template <class T>
T* findShown(ui::View& root, const std::function<bool(T&)>& match) {
    T* found = nullptr;
    forEachShown(root, [&](ui::View& view) {
        auto* candidate = dynamic_cast<T*>(&view);
        if (candidate == nullptr || !match(*candidate))
            return Visit::Descend;
        found = candidate;
        return Visit::Stop;
    });
    return found;
}

// Shown progress overlays over the screen: those inside its view, then those on the
// window outside any screen.
std::vector<ui::ProgressHUD*> shownOverlays(const Screen& screen);

// The navigation bar's items as the user sees them, left to right in reading order.
struct BarItem {
    enum class Kind { Back, Left, Right } kind;
    std::string text;  // a title, a system item's name ("refresh"), or the back title
    std::shared_ptr<ui::BarButtonItem> item;  // none for the back button
};
std::vector<BarItem> barItems(const Screen& screen);

// A table's rows counted across sections.
int flatRowIndex(const ui::TableView& table, ui::IndexPath indexPath);
std::optional<ui::IndexPath> indexPathForFlatRow(const ui::TableView& table, int row);

}  // namespace platform::automation
