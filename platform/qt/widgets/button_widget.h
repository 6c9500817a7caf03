#pragma once
// A button: a title (and optional picture) in the colour of its state, on an optional
// filled, rounded background. It never takes the keyboard focus, so tapping it leaves
// the field being edited as it is.

#include <QAbstractButton>
#include <QImage>

namespace platform::qt {

struct ButtonLook {
    QString title, highlightedTitle, disabledTitle;
    QColor titleColor, highlightedColor, disabledColor;
    QColor background = Qt::transparent;
    QImage image;
    double cornerRadius = 0;  // 0: the button's own rounding
    bool operator==(const ButtonLook&) const = default;
};

class ButtonWidget : public QAbstractButton {
  public:
    explicit ButtonWidget(QWidget* parent = nullptr);

    void setLook(const ButtonLook& look);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ButtonLook look_;
};

}  // namespace platform::qt
