/*
 * Draws a table cell's own parts above the base view's paint: the highlight, a one-pixel separator
 * and the accessory icon. Each setter stores its value through replace() and repaints only when
 * that reports a change.
 */
#include "platform/qt/widgets/cell_widget.h"

#include <QPainter>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/icons.h"
#include "platform/qt/widgets/replace.h"

namespace platform::qt {
CellWidget::CellWidget(QWidget* parent) : ViewWidget(parent) {}

void CellWidget::setAccessory(ui::AccessoryType accessory) {
    if (replace(accessory_, accessory))
        update();
}
void CellWidget::setHighlightable(bool highlightable) {
    if (replace(highlightable_, highlightable))
        update();
}
void CellWidget::setSelected(bool selected) {
    if (replace(selected_, selected))
        update();
}
void CellWidget::setPressed(bool pressed) {
    if (replace(pressed_, pressed))
        update();
}
void CellWidget::setSeparatorInset(qreal inset) {
    if (replace(separatorInset_, inset))
        update();
}

void CellWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    QPainter painter(this);
    // The highlight shows only for a highlightable cell that is pressed or selected.
    if (highlightable_ && (selected_ || pressed_))
        painter.fillRect(rect(), style::kCellHighlight);

    // The separator is the bottom pixel row, from separatorInset_ (15 by default) to the right
    // edge.
    painter.fillRect(QRectF(separatorInset_, height() - 1, width() - separatorInset_, 1),
                     style::kSeparator);

    // Each accessory's icon box is placed from this right line, kCellInset in from the edge, and
    // is centred on the cell's middle height.
    const qreal right = width() - style::kCellInset;
    const qreal middle = height() / 2.0;
    switch (accessory_) {
        case ui::AccessoryType::None:
            break;
        case ui::AccessoryType::DisclosureIndicator:
            drawIcon(painter, Icon::ChevronRight, QRectF(right - 10, middle - 7, 14, 14),
                     style::kDisabled);
            break;
        case ui::AccessoryType::DetailDisclosureButton:
            drawIcon(painter, Icon::Info, QRectF(right - 20, middle - 11, 22, 22), style::kTint);
            break;
        case ui::AccessoryType::Checkmark:
            drawIcon(painter, Icon::Checkmark, QRectF(right - 16, middle - 8, 16, 16),
                     style::kTint);
            break;
    }
}

}  // namespace platform::qt
