#pragma once
// The bindings of each kind of node (see host_binding.h).

#include <memory>

#include "platform/qt/host_binding.h"
#include "platform/qt/widgets/view_widget.h"
#include "platform/ui/map_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/player.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/pull_to_refresh_header_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/switch_view.h"
#include "platform/ui/table_view.h"

namespace platform::qt {

// The widget type of a binding, for the binding's own use.
template <class W>
class BindingOf : public Binding {
  public:
    using Binding::Binding;
    BindingOf() : Binding(new W) {}

  protected:
    W& view() const { return *static_cast<W*>(widget()); }
};

// The background colour and corner rounding every kind of view has.
void applyBackground(ViewWidget& widget, const ui::View& node);

std::unique_ptr<Binding> bindView(ui::View& node);
std::unique_ptr<Binding> bindLabel(ui::Label& label);
std::unique_ptr<Binding> bindButton(ui::Button& button, HostContext& context);
std::unique_ptr<Binding> bindSwitch(ui::Switch& control, HostContext& context);
std::unique_ptr<Binding> bindTextField(ui::TextField& field, HostContext& context);
std::unique_ptr<Binding> bindTextView(ui::TextView& textView, HostContext& context);
std::unique_ptr<Binding> bindImage(ui::ImageView& image, HostContext& context);
std::unique_ptr<Binding> bindPicker(ui::PickerView& picker, HostContext& context);
std::unique_ptr<Binding> bindScrollView(ui::ScrollView& scrollView, HostContext& context);
std::unique_ptr<Binding> bindTable(ui::TableView& table, HostContext& context);
std::unique_ptr<Binding> bindCell(ui::TableViewCell& cell);
std::unique_ptr<Binding> bindRefreshHeader(ui::PullToRefreshHeaderView& header);
std::unique_ptr<Binding> bindHud(ui::ProgressHUD& hud);
std::unique_ptr<Binding> bindMap(ui::MapView& map, HostContext& context);
std::unique_ptr<Binding> bindPlayer(ui::PlayerPlaybackView& pane, HostContext& context);
// The view of the window's navigation stack: the bar above the top screen's view.
std::unique_ptr<Binding> bindNavigation(ui::NavigationController& navigation, HostContext& context);

}  // namespace platform::qt
