#pragma once
// A plain view: a rectangle (with rounded corners if asked) filled with its background
// colour. Presses fall through to the parent, as a view without an action passes
// touches on.

#include <QColor>
#include <QWidget>

namespace platform::qt {

class ViewWidget : public QWidget {
  public:
    explicit ViewWidget(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    void setCornerRadius(qreal radius);

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Fills the background, but for `covered`, which the caller paints opaque itself.
    void paintBackground(const QRect& covered = QRect());

  private:
    void backgroundChanged();

    QColor background_ = Qt::transparent;
    qreal cornerRadius_ = 0;
};

}  // namespace platform::qt
