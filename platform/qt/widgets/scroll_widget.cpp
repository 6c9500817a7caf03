/*
 * Turns presses, drags and wheel turns into requested offsets, which go to the owner's callbacks.
 * The owner answers with setContent, which stores the offset, content height and inset and calls
 * placeContent to move the content widget and size the indicator. scrollTo, dragTo and showWhole
 * bound each request by those stored values, so they give sensible results only once setContent
 * has run. A press records its start point and offset; a move past the tap slop turns it into a
 * drag, and the release either ends the drag or reports a tap.
 */
#include "platform/qt/widgets/scroll_widget.h"

#include <QApplication>
#include <QKeyEvent>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/widgets/cell_widget.h"

namespace platform::qt {
namespace {

// How far a press may move and still be a tap.
constexpr qreal kTapSlop = 6;
constexpr int kIndicatorWidth = 3;
constexpr int kIndicatorMargin = 3;
// How far the content widget reaches above the content's top: more than a pull ever opens.
constexpr int kOverhang = 2048;
// A pull past the top moves the content by this part of the finger's move.
constexpr qreal kRubberBand = 0.5;

// The thin bar at the right edge that shows where the content is scrolled to.
class Indicator : public QWidget {
  public:
    explicit Indicator(QWidget* parent) : QWidget(parent) {
        // The bar lies over the content, so presses on it must reach the widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 90));
        // A radius of half the width gives the bar round ends.
        painter.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }
};

}  // namespace

ScrollWidget::ScrollWidget(QWidget* parent)
    : ViewWidget(parent), content_(new QWidget(this)), indicator_(new Indicator(this)) {
    indicator_->hide();
    indicatorTimer_.setSingleShot(true);
    // Each start restarts the timer, so the bar hides 700 ms after the last offset change.
    indicatorTimer_.setInterval(700);
    QObject::connect(&indicatorTimer_, &QTimer::timeout, indicator_, &QWidget::hide);
}

void ScrollWidget::setOnKey(std::function<bool(int key)> onKey) {
    onKey_ = std::move(onKey);
    // Only a widget with a key callback may take the focus; passing an empty function makes it
    // NoFocus again.
    setFocusPolicy(onKey_ ? Qt::StrongFocus : Qt::NoFocus);
}

void ScrollWidget::keyPressEvent(QKeyEvent* event) {
    // Keys held with any modifier, and keys the callback returns false for, go to the base class.
    if (onKey_ && event->modifiers() == Qt::NoModifier && onKey_(event->key())) {
        event->accept();
        return;
    }
    ViewWidget::keyPressEvent(event);
}

void ScrollWidget::showEvent(QShowEvent* event) {
    ViewWidget::showEvent(event);
    // A screen's list takes the keys when nothing shown has them, as after the screen
    // whose field had them went.
    const QWidget* focused = QApplication::focusWidget();
    if (onKey_ && (focused == nullptr || !focused->isVisible()))
        setFocus(Qt::OtherFocusReason);
}

void ScrollWidget::showWhole(const QWidget& widget) {
    if (!content_->isAncestorOf(&widget))
        return;
    constexpr qreal kMargin = 8;
    // The offset is measured from the content's origin, so the widget's top is taken from there
    // too. The check above is needed because mapTo expects `widget` inside content_.
    const qreal top = widget.mapTo(content_, QPoint(0, 0)).y() - contentOrigin().y();
    const qreal bottom = top + widget.height();
    const qreal visible = visibleHeight();
    // Example: offset 100, visible 400, widget top 600, height 50. The bottom 650 is past 500, so
    // it scrolls to min(592, 258) = 258. With height 500 the second term is 708, so the top wins
    // at 592.
    if (top < offset_)
        scrollTo(top - kMargin);
    else if (bottom > offset_ + visible)
        scrollTo(qMin(top - kMargin, bottom - visible + kMargin));
}

QPoint ScrollWidget::contentOrigin() const {
    // The content's (0, 0) lies kOverhang down inside the content widget, matching the geometry
    // placeContent gives it.
    return {0, kOverhang};
}

void ScrollWidget::setContent(qreal offset, qreal contentHeight, qreal insetTop) {
    if (offset == offset_ && contentHeight == contentHeight_ && insetTop == insetTop_)
        return;
    const bool moved = offset != offset_;
    offset_ = offset;
    contentHeight_ = contentHeight;
    insetTop_ = insetTop;
    placeContent();
    // Only a change of offset shows the bar, not a height or inset change alone, and only when
    // there is something to scroll.
    if (moved && contentHeight_ > visibleHeight()) {
        indicator_->show();
        indicator_->raise();
        indicatorTimer_.start();
    }
}

void ScrollWidget::placeContent() {
    // Placing the widget's top at -offset - kOverhang puts the content origin at -offset here:
    // offset 50 puts the top at -2098. The height is at least the box's own, so short content
    // still fills it.
    content_->setGeometry(0, -qRound(offset_) - kOverhang, width(),
                          kOverhang + qMax(height(), qRound(contentHeight_)));
    const qreal visible = visibleHeight();
    if (contentHeight_ <= 0 || visible <= 0)
        return;
    // The bar's length follows the visible share, at least 24. Visible 400, content 1600: 100
    // long. The range is 1200, so offset 600 gives 0.5 and top 3 + 294 × 0.5 = 150. Bounding to
    // 0..1 keeps pulls and insets from pushing the bar past its ends; a range of at least 1 avoids
    // dividing by zero.
    const qreal length = qMax<qreal>(24, visible * visible / qMax(visible, contentHeight_));
    const qreal range = qMax<qreal>(1, contentHeight_ - visible);
    const qreal top = kIndicatorMargin + (visible - length - 2 * kIndicatorMargin) *
                                             qBound<qreal>(0, offset_ / range, 1);
    indicator_->setGeometry(width() - kIndicatorWidth - kIndicatorMargin, qRound(top),
                            kIndicatorWidth, qRound(length));
}

void ScrollWidget::resizeEvent(QResizeEvent*) {
    placeContent();
}

qreal ScrollWidget::visibleHeight() const {
    QRect visible = rect();
    for (const QWidget* ancestor = parentWidget(); ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
        // Each ancestor up to the window clips what can be seen, so the parts below a parent's or
        // the window's edge don't count.
        visible &= QRect(mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow())
            break;
    }
    return visible.height();
}

void ScrollWidget::scrollTo(qreal offset) {
    // The lower bound lets the content sit below the inset. The limit is never under that bound,
    // even when the content is shorter than the box. A request equal to the current offset is not
    // reported.
    const qreal limit = qMax<qreal>(-insetTop_, contentHeight_ - visibleHeight());
    const qreal bounded = qBound<qreal>(-insetTop_, offset, limit);
    if (bounded != offset_ && onScroll)
        onScroll(bounded);
}

void ScrollWidget::dragTo(qreal offset) {
    if (!onDragTo) {
        scrollTo(offset);
        return;
    }
    const qreal top = -insetTop_;
    const qreal limit = qMax<qreal>(top, contentHeight_ - visibleHeight());
    // Past the top only half the overshoot is used: with top 0, a request of -40 gives -20. At the
    // bottom the offset simply stops at the limit.
    const qreal pulled = offset < top ? top + (offset - top) * kRubberBand : qMin(offset, limit);
    if (pulled != offset_)
        onDragTo(pulled);
}

void ScrollWidget::setPressedCell(CellWidget* cell) {
    // pressedCell_ is a QPointer, so a cell deleted meanwhile reads as null here.
    if (pressedCell_ == cell)
        return;
    if (pressedCell_)
        pressedCell_->setPressed(false);
    pressedCell_ = cell;
    if (cell != nullptr)
        cell->setPressed(true);
}

void ScrollWidget::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored so they go on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressing_ = true;
    dragging_ = false;
    pressPoint_ = event->position();
    pressOffset_ = offset_;
    // The row under the press lights up, whichever of its parts was hit.
    QWidget* hit = content_->childAt(content_->mapFrom(this, event->position().toPoint()));
    // Climbs from the hit child to the content's direct child, the row. The cast gives null for
    // anything that is not a cell, which clears the highlight.
    while (hit != nullptr && hit->parentWidget() != content_)
        hit = hit->parentWidget();
    setPressedCell(dynamic_cast<CellWidget*>(hit));
}

void ScrollWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressing_)
        return;
    const qreal dy = event->position().y() - pressPoint_.y();
    // Once a drag, it stays one until release, and the highlight is dropped.
    if (!dragging_ && qAbs(dy) > kTapSlop) {
        dragging_ = true;
        setPressedCell(nullptr);
        if (onDragBegin)
            onDragBegin();
    }
    if (dragging_)
        dragTo(pressOffset_ - dy);
}

void ScrollWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressing_)
        return;
    pressing_ = false;
    setPressedCell(nullptr);
    if (dragging_ && onDragEnd)
        onDragEnd();
    // A release outside the box gives no tap. Adding the offset turns the point into content
    // coordinates.
    if (!dragging_ && rect().contains(event->position().toPoint()) && onTap)
        onTap(event->position() + QPointF(0, offset_));
}

void ScrollWidget::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas, as from touchpads, are used as they are. Otherwise each 120 units of angle
    // (one wheel notch) scroll 48 pixels.
    const qreal dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 48;
    scrollTo(offset_ - dy);
}

}  // namespace platform::qt
