#pragma once
// Line icons drawn with the painter, so they stay crisp at any size: the bar's system
// items, chevrons and the checkmark.

#include <QColor>
#include <QRectF>

class QPainter;

namespace platform::qt {

enum class Icon { Refresh, Trash, Add, Action, ChevronLeft, ChevronRight, Checkmark, Info };

// Draws `icon` centred in `box`, stroked with `color`.
void drawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color);

}  // namespace platform::qt
