/*
 * A checkable button painted as a track and a knob: the knob sits right and the track is green
 * when checked, everything is dimmed at half alpha when disabled, and a focus ring is added while
 * it has the focus.
 */
#include "platform/qt/widgets/switch_widget.h"

#include <QPainter>

#include "platform/qt/widgets/focus_ring.h"

namespace platform::qt {

SwitchWidget::SwitchWidget(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // Tab only, so a click flips the switch without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void SwitchWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is 51 by 31 points as on the phone, centred in whatever frame it was given.
    const QSizeF trackSize(qMin<qreal>(51, width()), qMin<qreal>(31, height()));
    QRectF track(QPointF(0, 0), trackSize);
    track.moveCenter(QRectF(rect()).center());
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? QColor(52, 199, 89) : QColor(229, 229, 234);
    if (!isEnabled())
        fill.setAlphaF(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // The knob sits 2 points inside the track on every side: a 31-point track gives a 27-point
    // knob.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        drawFocusRing(painter, track.adjusted(-3, -3, 3, 3), radius + 3);
}

void SwitchWidget::keyPressEvent(QKeyEvent* event) {
    // Keys that clickOnReturn does not take go to QAbstractButton, which toggles on Space.
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

}  // namespace platform::qt
