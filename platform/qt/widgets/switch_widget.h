#pragma once
// An on/off switch drawn as a rounded track with a round knob, green when on. A click
// flips it; like the buttons only Tab gives it the keyboard focus, and then Space or Return
// flips it.

#include <QAbstractButton>

namespace platform::qt {

class SwitchWidget : public QAbstractButton {
  public:
    explicit SwitchWidget(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace platform::qt
