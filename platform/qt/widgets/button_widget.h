#pragma once
// A button: a title (and optional picture) in the colour of its state, on an optional
// filled, rounded background. Only Tab gives it the keyboard focus, so tapping it leaves
// the field being edited as it is; focused, Space or Return presses it.

#include <QAbstractButton>
#include <QImage>

namespace platform::qt {

struct ButtonLook {
    QString title, highlightedTitle, disabledTitle;
    QColor titleColor, highlightedColor, disabledColor;
    QColor background = Qt::transparent;
    QImage image;
    double cornerRadius = 0;  // 0: the button's own rounding
    bool underlined = false;
    bool operator==(const ButtonLook&) const = default;
};

class ButtonWidget : public QAbstractButton {
  public:
    explicit ButtonWidget(QWidget* parent = nullptr);

    void setLook(const ButtonLook& look);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ButtonLook look_;
};

}  // namespace platform::qt
