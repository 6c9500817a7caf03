#pragma once
// The pull-to-refresh header drawn whole: its two lines of text, the arrow that turns
// (animated over the seconds it is given) and the spinner while loading. Its parts' own
// widgets live in a hidden child (parts()), since a plain image cannot turn.

#include <QFont>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

struct HeaderText {
    QString text;
    QRectF frame;
    QFont font;
    QColor color;
    bool operator==(const HeaderText&) const = default;
};

struct RefreshHeaderLook {
    HeaderText status, lastUpdated;
    QImage arrow;
    QRectF arrowFrame;
    bool arrowShown = true;
    QRectF spinnerFrame;
    bool spinning = false;
    bool operator==(const RefreshHeaderLook&) const = default;
};

class RefreshHeaderWidget : public ViewWidget {
  public:
    explicit RefreshHeaderWidget(QWidget* parent = nullptr);

    void setLook(const RefreshHeaderLook& look);
    const RefreshHeaderLook& look() const { return look_; }
    // Turns the arrow to `degrees` (0 pointing down) over `seconds`.
    void turnArrow(double degrees, double seconds);
    double arrowDegrees() const { return arrowDegrees_; }
    QWidget* parts() const { return parts_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    RefreshHeaderLook look_;
    QWidget* parts_;
    QVariantAnimation turn_;
    double arrowDegrees_ = 0;  // the target
    double shownDegrees_ = 0;  // where the turn has got to
    QTimer spin_;
    int step_ = 0;
};

}  // namespace platform::qt
