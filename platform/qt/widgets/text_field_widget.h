#pragma once
// A one-line text entry in a rounded box; it says when it gains the focus.

#include <QLineEdit>
#include <functional>

namespace platform::qt {

class TextFieldWidget : public QLineEdit {
  public:
    explicit TextFieldWidget(QWidget* parent = nullptr);

    void setBackground(const QColor& color);
    // 0 keeps the field's own rounding.
    void setCornerRadius(qreal radius);
    // Called when the widget gains the keyboard focus, with the reason it did.
    std::function<void(Qt::FocusReason reason)> onFocusIn;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor background_ = Qt::white;
    qreal cornerRadius_ = 0;
};

}  // namespace platform::qt
