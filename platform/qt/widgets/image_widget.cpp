#include "platform/qt/widgets/image_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/picture_timing.h"

namespace platform::qt {

ImageWidget::ImageWidget(QWidget* parent) : ViewWidget(parent) {}

void ImageWidget::setImage(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey())
        return;
    image_ = image;
    update();
}

void ImageWidget::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        paintBackground();
        return;
    }
    QSizeF size = image_.deviceIndependentSize();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const qreal ratio = devicePixelRatioF();
    // A picture made at the size it takes here (as the stream's are) is copied pixel for
    // pixel, on whole pixels: scaling it again would only cost time. An opaque one is not
    // painted over the background.
    const QSizeF pixels = size * ratio;
    const bool madeForHere = std::abs(pixels.width() - image_.width()) <= 1 &&
                             std::abs(pixels.height() - image_.height()) <= 1;
    if (madeForHere)
        size = QSizeF(image_.size()) / ratio;
    QPointF at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (madeForHere)
        at = QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio);
    const QRectF target(at, size);
    paintBackground(madeForHere && !image_.hasAlphaChannel() ? target.toAlignedRect() : QRect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !madeForHere);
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
