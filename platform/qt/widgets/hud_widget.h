#pragma once
// The progress overlay: a dark, rounded box with a spinner and/or a label and detail text,
// centred in the widget and moved down by the offset. The widget itself covers the
// view it was put over; the owner says whether it stops the input to what is under it.

#include <QString>
#include <QTimer>
#include <memory>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

struct HudLook {
    bool spinner = true;
    QString label, details;
    double margin = 20;
    double yOffset = 0;
    bool operator==(const HudLook&) const = default;
};

class HudWidget : public ViewWidget {
  public:
    explicit HudWidget(QWidget* parent = nullptr);
    ~HudWidget() override;

    void setLook(const HudLook& look);
    const HudLook& look() const { return look_; }
    // The box as drawn, in the widget's coordinates.
    QRectF boxRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Input that reaches the overlay stops here.
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    struct Layout;
    // Measured once for each look and size: what is under the overlay (a live picture)
    // repaints it many times a second.
    const Layout& layout() const;
    Layout measured() const;
    void updateSpinning();

    HudLook look_;
    mutable std::unique_ptr<Layout> layout_;
    QTimer spin_;
    int step_ = 0;
};

}  // namespace platform::qt
