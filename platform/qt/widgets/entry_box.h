#pragma once
// The rounded box behind text entries: the background, and a hairline border that turns
// to the tint while the entry has the focus.

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace platform::qt {

// The entries' text colours over a transparent base (the box shows through).
QPalette entryPalette(QPalette palette);

// `radius` 0 gives the entries' usual rounding.
void drawEntryBox(QPainter& painter, const QRectF& box, const QColor& background, qreal radius,
                  bool focused);

}  // namespace platform::qt
