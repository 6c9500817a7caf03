#pragma once
// A picture scaled to fit its box, keeping its aspect ratio, over the background colour.

#include <QImage>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class ImageWidget : public ViewWidget {
  public:
    explicit ImageWidget(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

}  // namespace platform::qt
