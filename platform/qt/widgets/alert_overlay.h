#pragma once
// An alert over the whole window: the window dims and a rounded card in the middle shows
// the title, the message and the buttons (side by side for two, stacked for more).
// Return picks the preferred button, Escape the cancel one.

#include <QStringList>
#include <QWidget>
#include <functional>

namespace platform::qt {

struct AlertLook {
    QString title, message;
    QStringList buttons;
    bool operator==(const AlertLook&) const = default;
};

class AlertOverlay : public QWidget {
  public:
    explicit AlertOverlay(QWidget* parent = nullptr);

    void setLook(const AlertLook& look);
    const AlertLook& look() const { return look_; }

    std::function<void(int buttonIndex)> onButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void rebuild();
    void layoutCard();
    bool sideBySide() const { return look_.buttons.size() == 2; }
    void click(int index);

    AlertLook look_;
    std::vector<QWidget*> buttons_;
    QRect card_;
    QRectF titleRect_, messageRect_;
};

}  // namespace platform::qt
