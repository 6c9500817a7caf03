#include "platform/qt/widgets/image_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/picture_timing.h"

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
    if (auto* probe = platform::pictureTimingProbe())
        probe->pictureDrawn(image_.constBits());
}

void ImageWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDoubleClick && onDoubleClick())
        return;
    ViewWidget::mouseDoubleClickEvent(event);
}

}  // namespace platform::qt
