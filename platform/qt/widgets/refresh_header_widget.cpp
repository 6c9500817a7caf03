/*
 * Paints the pull-to-refresh header from a RefreshHeaderLook and animates two things itself. The
 * arrow turns through a QVariantAnimation that moves shownDegrees_ toward the target, and the
 * spinner steps through kSpinnerSteps frames on an 80 ms timer. setLook starts or stops that timer
 * to follow look.spinning. paintEvent draws both text lines, the rotated arrow and the spinner,
 * while parts_ is created hidden and is not drawn here.
 */
#include "platform/qt/widgets/refresh_header_widget.h"

#include <QPainter>

#include "platform/qt/widgets/replace.h"
#include "platform/qt/widgets/spinner.h"

namespace platform::qt {

RefreshHeaderWidget::RefreshHeaderWidget(QWidget* parent)
    : ViewWidget(parent), parts_(new QWidget(this)) {
    parts_->hide();
    QObject::connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownDegrees_ = value.toDouble();
        update();
    });
    spin_.setInterval(80);
    QObject::connect(&spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpinnerSteps;
        update();
    });
}

void RefreshHeaderWidget::setLook(const RefreshHeaderLook& look) {
    if (!replace(look_, look))
        return;
    // The timer is touched only when its state differs, so repeated spinning looks do not restart
    // it.
    if (look_.spinning != spin_.isActive())
        look_.spinning ? spin_.start() : spin_.stop();
    update();
}

void RefreshHeaderWidget::turnArrow(double degrees, double seconds) {
    // An unchanged target leaves any turn in progress alone.
    if (degrees == arrowDegrees_)
        return;
    arrowDegrees_ = degrees;
    turn_.stop();
    // A zero or negative duration jumps straight to the angle.
    if (seconds <= 0) {
        shownDegrees_ = degrees;
        update();
        return;
    }
    // The turn starts from where the arrow is shown, not from the old target. For example, a turn
    // from 0 to 180 interrupted at 90 by a call for 0 animates from 90 back to 0.
    turn_.setStartValue(shownDegrees_);
    turn_.setEndValue(degrees);
    turn_.setDuration(qRound(seconds * 1000));
    turn_.start();
}

void RefreshHeaderWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const HeaderText* line : {&look_.status, &look_.lastUpdated}) {
        painter.setFont(line->font);
        painter.setPen(line->color);
        painter.drawText(line->frame, Qt::AlignCenter, line->text);
    }
    if (look_.arrowShown && !look_.arrow.isNull()) {
        painter.save();
        // The image is rotated about the centre of arrowFrame.
        painter.translate(look_.arrowFrame.center());
        painter.rotate(shownDegrees_);
        const QSizeF size = look_.arrowFrame.size();
        painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                          look_.arrow);
        painter.restore();
    }
    if (look_.spinning)
        drawSpinner(painter, look_.spinnerFrame.center(), look_.spinnerFrame.width(), step_,
                    QColor(110, 110, 115));
}

}  // namespace platform::qt
