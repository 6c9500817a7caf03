/*
 * Draws one wheel per column and turns presses, drags, the mouse wheel and keys into requests
 * through onPick. It never changes choice_ itself, so a picked row shows only once the owner calls
 * setChoice. Each picker adds itself to a static list in its constructor and removes itself in its
 * destructor, which is what all() returns. While a drag is in progress, only the pressed column is
 * drawn shifted by the drag distance; on release the distance is rounded to whole rows.
 */
#include "platform/qt/widgets/picker_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/focus_ring.h"
#include "platform/qt/widgets/replace.h"

namespace platform::qt {
namespace {

constexpr qreal kRowHeight = 34;
constexpr qreal kTapSlop = 6;

std::vector<PickerWidget*>& pickers() {
    // A function-local static, so the list exists before the first picker registers.
    static std::vector<PickerWidget*> all;
    return all;
}

}  // namespace

PickerWidget::PickerWidget(QWidget* parent) : ViewWidget(parent) {
    pickers().push_back(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

PickerWidget::~PickerWidget() {
    std::erase(pickers(), this);
}

const std::vector<PickerWidget*>& PickerWidget::all() {
    return pickers();
}

void PickerWidget::setColumns(const std::vector<QStringList>& columns) {
    if (replace(columns_, columns)) {
        // When the columns change, keyColumn_ is clamped to the new count, so key handling stays
        // within columns_; with no columns it becomes 0.
        keyColumn_ = qBound(0, keyColumn_, qMax(0, int(columns_.size()) - 1));
        update();
    }
}

void PickerWidget::setChoice(const std::vector<int>& rows) {
    if (replace(choice_, rows))
        update();
}

int PickerWidget::chosen(int column) const {
    // A column without an entry in choice_ reads as row 0, so the owner may set the columns before
    // the choice.
    return column < int(choice_.size()) ? choice_[column] : 0;
}

int PickerWidget::columnAt(qreal x) const {
    if (columns_.empty() || width() <= 0)
        return -1;
    // Columns are of equal width. For example, at a width of 300 with 3 columns, x = 250 gives
    // column 2, and an x past the edge during a drag is clamped to 2 as well.
    return qBound(0, int(x * columns_.size() / width()), int(columns_.size()) - 1);
}

void PickerWidget::pick(int column, int row) {
    if (column < 0 || columns_[column].isEmpty())
        return;
    // Rows are clamped, so an overshooting drag or key lands on the first or last row. onPick
    // fires only for a different row, with the row first.
    row = qBound(0, row, int(columns_[column].size()) - 1);
    if (row != chosen(column) && onPick)
        onPick(row, column);
}

void PickerWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    // The band of the chosen rows.
    painter.fillRect(QRectF(8, middle - kRowHeight / 2, width() - 16, kRowHeight),
                     QColor(118, 118, 128, 30));
    if (columns_.empty())
        return;
    const qreal columnWidth = qreal(width()) / columns_.size();
    if (hasFocus())
        drawFocusRing(painter,
                      QRectF(keyColumn_ * columnWidth + 4, middle - kRowHeight / 2 - 4,
                             columnWidth - 8, kRowHeight + 8),
                      8);
    for (int column = 0; column < int(columns_.size()); ++column) {
        const qreal shift = column == dragColumn_ && dragging_ ? dragDistance_ : 0;
        const QStringList& rows = columns_[column];
        for (int row = 0; row < rows.size(); ++row) {
            // Each row is placed relative to the chosen row, and rows more than 3.5 rows from the
            // band are skipped. For example, at a distance of 2 the alpha is 1 - 0.44 = 0.56 and
            // the font size is 21 - 3 = 18. The alpha never drops below 0.15 and the size never
            // below 17.
            const qreal y = middle + (row - chosen(column)) * kRowHeight + shift;
            const qreal distance = qAbs(y - middle) / kRowHeight;
            if (distance > 3.5)
                continue;
            // Rows further from the band are smaller and fainter, as on a turning wheel.
            QColor color = distance < 0.5 ? style::kText : style::kSecondaryText;
            color.setAlphaF(qMax<qreal>(0.15, 1 - distance * 0.22));
            painter.setPen(color);
            painter.setFont(style::font(distance < 0.5 ? 21 : 21 - qMin<qreal>(4, distance * 1.5)));
            painter.drawText(
                QRectF(column * columnWidth, y - kRowHeight / 2, columnWidth, kRowHeight),
                Qt::AlignCenter | Qt::TextSingleLine, rows[row]);
        }
    }
}

void PickerWidget::mousePressEvent(QMouseEvent* event) {
    dragColumn_ = columnAt(event->position().x());
    pressY_ = event->position().y();
    dragDistance_ = 0;
    dragging_ = false;
}

void PickerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (dragColumn_ < 0)
        return;
    dragDistance_ = event->position().y() - pressY_;
    // Once the slop is passed, the press stays a drag even if the mouse comes back.
    dragging_ = dragging_ || qAbs(dragDistance_) > kTapSlop;
    update();
}

void PickerWidget::mouseReleaseEvent(QMouseEvent* event) {
    const int column = dragColumn_;
    dragColumn_ = -1;
    update();
    if (column < 0)
        return;
    // A drag turns the wheel by the rows it covered; a tap picks the row under it.
    const qreal rows = dragging_ ? -dragDistance_ / kRowHeight
                                 : (event->position().y() - height() / 2.0) / kRowHeight;
    dragging_ = false;
    pick(column, chosen(column) + qRound(rows));
}

void PickerWidget::keyPressEvent(QKeyEvent* event) {
    const int last = int(columns_.size()) - 1;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // last >= 0 guards an empty picker; keyColumn_ is already clamped by setColumns.
            if (last >= 0)
                pick(keyColumn_, chosen(keyColumn_) + (event->key() == Qt::Key_Down ? 1 : -1));
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            keyColumn_ =
                qBound(0, keyColumn_ + (event->key() == Qt::Key_Right ? 1 : -1), qMax(0, last));
            update();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onReturn && last >= 0)
                onReturn(keyColumn_);
            return;
        default:
            ViewWidget::keyPressEvent(event);
    }
}

void PickerWidget::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units, so smaller deltas truncate to 0 and do nothing. Scrolling up
    // (positive) moves to earlier rows.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        pick(columnAt(event->position().x()), chosen(columnAt(event->position().x())) - steps);
}

}  // namespace platform::qt
