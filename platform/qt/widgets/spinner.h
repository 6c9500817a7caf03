#pragma once
// The activity spinner: twelve spokes whose brightness turns around.

class QPainter;
class QPointF;
class QColor;

namespace platform::qt {

constexpr int kSpinnerSteps = 12;
// Draws the spinner of `size` points centred at `center`, `step` being the bright spoke.
void drawSpinner(QPainter& painter, const QPointF& center, double size, int step,
                 const QColor& color);

}  // namespace platform::qt
