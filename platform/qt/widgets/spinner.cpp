/*
 * Draws kSpinnerSteps spokes radiating from a centre, each fainter the further it trails the
 * bright one.
 */
#include "platform/qt/widgets/spinner.h"

#include <QPainter>
#include <QtMath>

namespace platform::qt {

void drawSpinner(QPainter& painter, const QPointF& center, double size, int step,
                 const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(center);
    // Spokes reach from 22% of the size out to just inside the edge, leaving room for the round
    // cap of a pen 9% of the size wide.
    const qreal outer = size / 2 - size * 0.06, inner = size * 0.22;
    for (int spoke = 0; spoke < kSpinnerSteps; ++spoke) {
        // The spoke `step` is brightest; those behind it fade out.
        const int age = (step - spoke + kSpinnerSteps) % kSpinnerSteps;
        QColor shade = color;
        // Alpha falls linearly from full at age 0 to a quarter at the oldest; age 6 keeps 1 − 0.75
        // × 6/11 ≈ 0.59.
        shade.setAlphaF(color.alphaF() * (1.0 - 0.75 * age / (kSpinnerSteps - 1)));
        painter.setPen(QPen(shade, size * 0.09, Qt::SolidLine, Qt::RoundCap));
        // Subtracting 90 degrees puts spoke 0 at the top; with y pointing down, later spokes
        // follow clockwise.
        const qreal angle = qDegreesToRadians(spoke * 360.0 / kSpinnerSteps - 90);
        const QPointF direction(qCos(angle), qSin(angle));
        painter.drawLine(direction * inner, direction * outer);
    }
    painter.restore();
}

}  // namespace platform::qt
