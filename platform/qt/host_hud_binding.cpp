// Binding of the progress overlay and the transient notice.

#include "platform/qt/accessibility.h"
#include "platform/qt/host_bindings.h"
#include "platform/qt/widgets/hud_widget.h"

namespace platform::qt {
namespace {

class HudBinding : public BindingOf<HudWidget> {
  public:
    bool isShown(const ui::View& node) const override {
        return static_cast<const ui::ProgressHUD&>(node).isShowing();
    }
    // A progress overlay holds the user off what it covers; a notice does not.
    bool passesInput(const ui::View& node) const override {
        return Binding::passesInput(node) || static_cast<const ui::ProgressHUD&>(node).isNotice();
    }

    // Details break lines at carriage returns as at line feeds (the stream figures use both),
    // and a tab between a figure's name and its value reads as a space.
    static QString detailsShown(const std::string& details) {
        QString text = QString::fromStdString(details);
        text.replace(QChar('\r'), QChar('\n'));
        text.replace(QChar('\t'), QChar(' '));
        return text;
    }

    void apply(ui::View& node) override {
        auto& hud = static_cast<ui::ProgressHUD&>(node);
        applyBackground(view(), hud);
        view().setLook({hud.mode() == ui::ProgressHUDMode::Indeterminate,
                        QString::fromStdString(hud.labelText()),
                        detailsShown(hud.detailsLabelText()), hud.margin(), hud.yOffset()});
        accessibility::announce(view(), !view().isHidden());
    }
};

}  // namespace

std::unique_ptr<Binding> bindHud(ui::ProgressHUD&) {
    return std::make_unique<HudBinding>();
}

}  // namespace platform::qt
