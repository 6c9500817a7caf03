/*
 * Holds the focus helpers used by buttons: a ring in the tint colour at 80% opacity, and Return or
 * Enter turned into a click.
 */
#include "platform/qt/widgets/focus_ring.h"

#include "platform/qt/host_style.h"

namespace platform::qt {

void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius) {
    constexpr qreal kWidth = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = style::kTint;
    ring.setAlphaF(0.8);
    painter.setPen(QPen(ring, kWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the 2-pixel pen keeps the whole stroke inside `box`.
    const qreal inset = kWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // A disabled button is not clicked, yet the key still counts as handled and is not passed on.
    if (button.isEnabled())
        button.click();
    return true;
}

}  // namespace platform::qt
