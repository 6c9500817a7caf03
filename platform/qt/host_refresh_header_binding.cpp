// The binding of the pull-to-refresh header: one widget draws it from the node and its
// parts, whose own widgets stay hidden.

#include "platform/qt/host_bindings.h"
#include "platform/qt/host_images.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/refresh_header_widget.h"

namespace platform::qt {
namespace {

// Float rect with no rounding, since the header widget draws these parts itself.
QRectF toQRectF(const ui::Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// A label becomes text, frame, colour and a bold or normal font at its own size.
HeaderText headerText(const ui::Label& label) {
    return {QString::fromStdString(label.text()), toQRectF(label.frame()),
            style::font(label.fontSize(), label.isBold() ? QFont::Bold : QFont::Normal),
            style::toQColor(label.textColor())};
}

class RefreshHeaderBinding : public BindingOf<RefreshHeaderWidget> {
  public:
    // The header's subviews are hosted in the widget's parts container.
    QWidget* childHost() const override { return view().parts(); }

    void apply(ui::View& node) override {
        auto& header = static_cast<ui::PullToRefreshHeaderView&>(node);
        applyBackground(view(), header);
        ui::ImageView& arrow = header.arrowImage();
        ui::ActivityIndicatorView& spinner = header.spinner();
        // namedImage gives a null image when no resource has the arrow's name.
        view().setLook({headerText(header.statusLabel()), headerText(header.lastUpdatedLabel()),
                        namedImage(arrow.imageName()), toQRectF(arrow.frame()), !arrow.isHidden(),
                        toQRectF(spinner.frame()), spinner.isAnimating()});
        // Rotation and duration are handed over at every apply.
        view().turnArrow(header.arrowRotationDegrees(), header.arrowAnimationSeconds());
    }
};

}  // namespace

// The node is unused: the binding keeps no reference to it.
std::unique_ptr<Binding> bindRefreshHeader(ui::PullToRefreshHeaderView&) {
    return std::make_unique<RefreshHeaderBinding>();
}

}  // namespace platform::qt
