#include "platform/qt/widgets/image_widget.h"

#include <QPainter>

namespace platform::qt {

ImageWidget::ImageWidget(QWidget* parent) : ViewWidget(parent) {}

void ImageWidget::setImage(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey())
        return;
    image_ = image;
    update();
}

void ImageWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    if (image_.isNull())
        return;
    QSizeF size = image_.deviceIndependentSize();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

}  // namespace platform::qt
