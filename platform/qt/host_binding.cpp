/*
 * Chooses and builds the binding for a model node by the node's run-time type, and ends each
 * binding by hiding its widget and deleting it on a later turn of the event loop. The checks in
 * makeBinding run in order and the first match wins, so a node whose type passes several casts
 * gets the earliest binding listed.
 */
#include "platform/qt/host_binding.h"

#include "platform/qt/host_bindings.h"

namespace platform::qt {

Binding::~Binding() {
    // widget_ is a QPointer, so it is null once Qt has destroyed the widget some other way, and
    // then there is nothing to hide or delete.
    if (!widget_)
        return;
    // Later, not now: the widget may be the one whose input is being handled.
    widget_->hide();
    // Hiding first takes the widget off screen now, even though deletion waits for the event loop.
    widget_->deleteLater();
}

std::unique_ptr<Binding> makeBinding(ui::View& node, const ui::Window& window,
                                     HostContext& context) {
    // The navigation controller is not itself a node: it is recognised only when its loaded view
    // is this very node, compared by address.
    auto* navigation = dynamic_cast<ui::NavigationController*>(window.rootViewController());
    if (navigation != nullptr && navigation->isViewLoaded() && &navigation->view() == &node)
        return bindNavigation(*navigation, context);
    if (auto* hud = dynamic_cast<ui::ProgressHUD*>(&node))
        return bindHud(*hud);
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(&node))
        return bindCell(*cell);
    if (auto* header = dynamic_cast<ui::PullToRefreshHeaderView*>(&node))
        return bindRefreshHeader(*header);
    if (auto* table = dynamic_cast<ui::TableView*>(&node))
        return bindTable(*table, context);
    if (auto* scrollView = dynamic_cast<ui::ScrollView*>(&node))
        return bindScrollView(*scrollView, context);
    if (auto* picker = dynamic_cast<ui::PickerView*>(&node))
        return bindPicker(*picker, context);
    if (auto* map = dynamic_cast<ui::MapView*>(&node))
        return bindMap(*map, context);
    if (auto* pane = dynamic_cast<ui::PlayerPlaybackView*>(&node))
        return bindPlayer(*pane, context);
    if (auto* label = dynamic_cast<ui::Label*>(&node))
        return bindLabel(*label);
    if (auto* button = dynamic_cast<ui::Button*>(&node))
        return bindButton(*button, context);
    if (auto* control = dynamic_cast<ui::Switch*>(&node))
        return bindSwitch(*control, context);
    if (auto* textView = dynamic_cast<ui::TextView*>(&node))
        return bindTextView(*textView, context);
    if (auto* field = dynamic_cast<ui::TextField*>(&node))
        return bindTextField(*field, context);
    if (auto* image = dynamic_cast<ui::ImageView*>(&node))
        return bindImage(*image, context);
    // Any node none of the casts above accepts gets a plain view, with just background and
    // rounding.
    return bindView(node);
}

}  // namespace platform::qt
