/*
 * Builds each icon as a QPainterPath on a 24-unit square grid and draws it in one call: drawIcon
 * takes the stroked path for the icon and, for the refresh icon only, a filled part, then scales
 * the grid to the shorter side of the box. The path builders share no state and each returns a new
 * path, so they can be called in any order. A 24-point box draws at one unit per point. A 48 by 30
 * box draws at 30 / 24 = 1.25 and is centred across its width.
 */
#include "platform/qt/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace platform::qt {
namespace {

// Icons are drawn on a 24-unit grid scaled into the box.
constexpr qreal kGrid = 24;

// A circle turning clockwise, open at the top where the arrow head points on.
QPainterPath refresh() {
    QPainterPath path;
    const QRectF circle(4, 5, 16, 16);
    // arcMoveTo places the pen where the arc starts, so no line runs to the circle from the path's
    // origin.
    path.arcMoveTo(circle, 62);
    // A negative sweep turns clockwise: 62 - 322 ends at -260, which is 100 degrees, leaving a
    // 38-degree gap at the top.
    path.arcTo(circle, 62, -322);
    return path;
}

QPainterPath refreshHead() {
    // The head sits at 100 degrees, where the arc in refresh() ends.
    const qreal angle = qDegreesToRadians(100.0);
    // The centre (12, 13) and radius 8 are those of the arc's rectangle (4, 5, 16, 16). y is
    // subtracted because Qt's angles count upward while the grid's y runs down.
    const QPointF end(12 + 8 * qCos(angle), 13 - 8 * qSin(angle));
    QPainterPath head;
    head.moveTo(end + QPointF(4.2, 0.2));
    head.lineTo(end + QPointF(-0.8, -3.6));
    head.lineTo(end + QPointF(-0.8, 4.0));
    head.closeSubpath();
    return head;
}

QPainterPath trash() {
    QPainterPath path;
    path.moveTo(4, 6.5);
    path.lineTo(20, 6.5);
    path.moveTo(9.5, 6.5);
    path.lineTo(9.5, 4);
    path.lineTo(14.5, 4);
    path.lineTo(14.5, 6.5);
    path.moveTo(6, 6.5);
    path.lineTo(7.2, 20.5);
    path.lineTo(16.8, 20.5);
    path.lineTo(18, 6.5);
    // Two inner strokes on the bin's body, at x 10 and 14.
    for (qreal x : {10.0, 14.0}) {
        path.moveTo(x, 10);
        path.lineTo(x, 17);
    }
    return path;
}

QPainterPath add() {
    QPainterPath path;
    path.moveTo(12, 4);
    path.lineTo(12, 20);
    path.moveTo(4, 12);
    path.lineTo(20, 12);
    return path;
}

QPainterPath action() {
    QPainterPath path;
    path.moveTo(9, 9);
    path.lineTo(6, 9);
    path.lineTo(6, 21);
    path.lineTo(18, 21);
    path.lineTo(18, 9);
    path.lineTo(15, 9);
    path.moveTo(12, 3);
    path.lineTo(12, 15);
    path.moveTo(8.5, 6.5);
    path.lineTo(12, 3);
    path.lineTo(15.5, 6.5);
    return path;
}

QPainterPath chevron(bool left) {
    QPainterPath path;
    // near is the x of both open ends and far the x of the point: for a left chevron 15 and 7, so
    // the point faces left.
    const qreal near = left ? 15 : 9, far = left ? 7 : 17;
    path.moveTo(near, 3);
    path.lineTo(far, 12);
    path.lineTo(near, 21);
    return path;
}

QPainterPath checkmark() {
    QPainterPath path;
    path.moveTo(4, 12.5);
    path.lineTo(9.5, 18);
    path.lineTo(20, 6);
    return path;
}

QPainterPath info() {
    QPainterPath path;
    path.addEllipse(QRectF(3, 3, 18, 18));
    path.moveTo(12, 11);
    path.lineTo(12, 17);
    // A stroke only 0.2 units long, which the round cap set in drawIcon turns into a dot.
    path.moveTo(12, 7.6);
    path.lineTo(12, 7.8);
    return path;
}

// The parts of an icon that are filled rather than stroked.
QPainterPath filledPartOf(Icon icon) {
    // Every other icon gets an empty path, so the fill in drawIcon draws nothing for it.
    return icon == Icon::Refresh ? refreshHead() : QPainterPath();
}

QPainterPath pathOf(Icon icon) {
    switch (icon) {
        case Icon::Refresh:
            return refresh();
        case Icon::Trash:
            return trash();
        case Icon::Add:
            return add();
        case Icon::Action:
            return action();
        case Icon::ChevronLeft:
            return chevron(true);
        case Icon::ChevronRight:
            return chevron(false);
        case Icon::Checkmark:
            return checkmark();
        case Icon::Info:
            return info();
    }
    return {};
}

}  // namespace

void drawIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side keeps the icon square: the grid never stretches.
    const qreal side = qMin(box.width(), box.height());
    // Translating before scaling puts the grid's origin at the top-left of the centred square.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    // Chevrons are stroked thicker, in grid units, so the stroke grows with the box like the path
    // does.
    const qreal width = icon == Icon::ChevronLeft || icon == Icon::ChevronRight ? 2.6 : 1.8;
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pathOf(icon));
    // The filled part comes second, with no pen, so it covers the stroke's end without gaining an
    // outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(filledPartOf(icon));
    // Undoes the transform, hint, pen and brush, leaving the caller's painter as it was.
    painter.restore();
}

}  // namespace platform::qt
