#pragma once
// An on/off switch drawn as a rounded track with a round knob, green when on. A click
// flips it; like the buttons it never takes the keyboard focus.

#include <QAbstractButton>

namespace platform::qt {

class SwitchWidget : public QAbstractButton {
  public:
    explicit SwitchWidget(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform::qt
