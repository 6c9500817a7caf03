/*
 * Holds the shared look of text entries: a palette whose base is transparent, so that the box
 * drawn by drawEntryBox shows through under the text.
 */
#include "platform/qt/widgets/entry_box.h"

#include <QPainter>

#include "platform/qt/host_style.h"

namespace platform::qt {

QPalette entryPalette(QPalette palette) {
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, style::kText);
    palette.setColor(QPalette::PlaceholderText, style::kPlaceholder);
    palette.setColor(QPalette::Highlight, style::kTint.lighter(170));
    palette.setColor(QPalette::HighlightedText, style::kText);
    return palette;
}

void drawEntryBox(QPainter& painter, const QRectF& box, const QColor& background, qreal radius,
                  bool focused) {
    constexpr qreal kUsualRadius = 8;
    // save/restore leaves the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? style::kTint : style::kFieldBorder, 1));
    painter.setBrush(background);
    const qreal corner = radius > 0 ? radius : kUsualRadius;
    // The half-pixel inset puts the 1-pixel border inside `box` and on the pixel grid.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    painter.restore();
}

}  // namespace platform::qt
