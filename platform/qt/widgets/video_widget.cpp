/*
 * Shows the latest frame of a video sink as an image, with a slider kept in milliseconds while
 * onSeek and setTiming use seconds. showFrom replaces the one frame connection, so only the newest
 * sink's frames are drawn. setTiming leaves the slider alone while the user holds it, and a seek
 * is reported at release or on a click or key on the track.
 */
#include "platform/qt/widgets/video_widget.h"

#include <QPainter>
#include <QVideoFrame>

namespace platform::qt {
namespace {
// Between the model's play button and its time text, along the bottom bar.
constexpr int kSliderLeft = 88, kSliderRight = 136, kSliderBottom = 44;
}  // namespace

VideoWidget::VideoWidget(QWidget* parent)
    : ViewWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {
    slider_->hide();
    // An empty range until setTiming gives a duration.
    slider_->setRange(0, 0);
    // A drag is reported once, where it is let go.
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (onSeek)
            onSeek(slider_->value() / 1000.0);
    });
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        // A click or key on the track, not a drag: seek where it lands.
        if (action != QAbstractSlider::SliderMove && onSeek)
            onSeek(slider_->sliderPosition() / 1000.0);
    });
}

void VideoWidget::setFill(Fill fill) {
    if (fill_ != fill) {
        fill_ = fill;
        update();
    }
}

void VideoWidget::showFrom(QVideoSink* sink) {
    // The old sink's connection goes first, so its frames no longer overwrite frame_.
    disconnect(frames_);
    // The sink's current frame shows at once, without waiting for the next one.
    frame_ = sink != nullptr ? sink->videoFrame().toImage() : QImage();
    if (sink != nullptr)
        frames_ =
            connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                frame_ = frame.toImage();
                update();
            });
    update();
}

void VideoWidget::setShowsSlider(bool shows) {
    slider_->setVisible(shows);
}

void VideoWidget::setTiming(double position, double duration) {
    if (slider_->isSliderDown())
        return;
    // Seconds become whole milliseconds: 2.5 s is 2500, and fractions of a millisecond are
    // dropped.
    slider_->setRange(0, static_cast<int>(duration * 1000));
    slider_->setValue(static_cast<int>(position * 1000));
}

void VideoWidget::resizeEvent(QResizeEvent* event) {
    ViewWidget::resizeEvent(event);
    // The slider runs from x 88 to 136 short of the right edge, 38 above the bottom: width 400
    // gives 176, and it never goes below 0.
    slider_->setGeometry(kSliderLeft, height() - kSliderBottom + 6,
                         std::max(0, width() - kSliderLeft - kSliderRight), 32);
}

void VideoWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    if (frame_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF pane = rect();
    QSizeF size = frame_.size();
    // Frame 1920×1080 in a 400×400 pane: Aspect draws 400×225 centred; AspectFill draws about
    // 711×400, cut off by the clip at the sides.
    switch (fill_) {
        case Fill::Resize:
            // Stretches to the pane whatever the aspect ratio.
            painter.drawImage(pane, frame_);
            return;
        case Fill::Aspect:
            size.scale(pane.size(), Qt::KeepAspectRatio);
            break;
        case Fill::AspectFill:
            size.scale(pane.size(), Qt::KeepAspectRatioByExpanding);
            break;
    }
    QRectF target(QPointF(), size);
    target.moveCenter(pane.center());
    painter.setClipRect(pane);
    painter.drawImage(target, frame_);
}

}  // namespace platform::qt
