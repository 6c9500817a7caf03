#pragma once
// A picture scaled to fit its box, keeping its aspect ratio, over the background colour.

#include <QImage>
#include <functional>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class ImageWidget : public ViewWidget {
  public:
    explicit ImageWidget(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    // A double click: true when taken, else it goes on to the widget below.
    std::function<bool()> onDoubleClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QImage image_;
};

}  // namespace platform::qt
