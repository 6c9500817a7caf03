/*
 * Paints the launch screen and the app icon from vector shapes. brandIcon and
 * LaunchView::paintEvent both go through drawAppIcon, which fills a rounded tile in a white
 * gradient and draws the pin-and-arcs mark in the same blue gradient as the launch ground. The
 * view's only changing state is the spinner step, which a timer moves on while the view is shown.
 * The show and hide events start and stop that timer, so a hidden view gets no ticks.
 */
#include "platform/qt/widgets/launch_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/spinner.h"

namespace platform::qt {
namespace {

// Shared by the launch ground and the mark's ink, so both use the same two blues.
const QColor kGroundTop(34, 140, 255);
const QColor kGroundBottom(0, 88, 208);

// A map pin whose head is a circle of `radius` at `head`, pointing down.
QPainterPath pin(const QPointF& head, qreal radius) {
    // The tip lies 2.3 radii straight below the head's centre.
    const qreal reach = 2.3 * radius;  // from the head's centre to the tip
    // spread is the angle between the downward axis and the point where a line from the tip
    // touches the circle: acos(1 / 2.3) is about 64.2 degrees.
    const qreal spread = qRadiansToDegrees(qAcos(radius / reach));
    QPainterPath path;
    path.moveTo(head + QPointF(0, reach));
    path.arcTo(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), 270 - spread,
               -(360 - 2 * spread));
    path.closeSubpath();
    path.addEllipse(head, radius * 0.42, radius * 0.42);  // the hole, by the odd-even fill
    return path;
}

// The mark: a pin sending out signal arcs to both sides, drawn into `box`.
void drawMark(QPainter& painter, const QRectF& box, const QBrush& ink) {
    // The mark is laid out in hundredths of the box's width, so its height follows the width and
    // not the box's height.
    const qreal unit = box.width() / 100;
    const QPointF head(box.center().x(), box.top() + 40 * unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(pin(head, 15 * unit));
    painter.setBrush(Qt::NoBrush);
    // Two rings of arcs around the head: an inner one at 26 units and an outer one at 37.
    for (qreal reach : {26.0, 37.0}) {
        painter.setPen(QPen(ink, 5.5 * unit, Qt::SolidLine, Qt::RoundCap));
        const QRectF arc(head.x() - reach * unit, head.y() - reach * unit, 2 * reach * unit,
                         2 * reach * unit);
        // drawArc takes sixteenths of a degree. The arcs at 25 to 65 and at 115 to 155 degrees
        // mirror each other about the vertical.
        painter.drawArc(arc, 25 * 16, 40 * 16);
        painter.drawArc(arc, 115 * 16, 40 * 16);
    }
}

void drawAppIcon(QPainter& painter, const QRectF& box) {
    // The corner radius is 22.5% of the width. The shadow in paintEvent uses the same ratio so
    // that it follows the corners.
    const qreal radius = box.width() * 0.225;
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(236, 242, 250));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    QLinearGradient ink(box.topLeft(), box.bottomLeft());
    ink.setColorAt(0, kGroundTop);
    ink.setColorAt(1, kGroundBottom);
    // The mark is inset 12% on each side, 10% at the top and 14% at the bottom.
    drawMark(painter,
             box.adjusted(box.width() * 0.12, box.width() * 0.1, -box.width() * 0.12,
                          -box.width() * 0.14),
             ink);
}

}  // namespace

QImage brandIcon(int size) {
    // Filled transparent first, so the corners outside the rounded tile stay clear.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawAppIcon(painter, QRectF(0, 0, size, size));
    return image;
}

LaunchView::LaunchView(QString brandName, QWidget* parent)
    : QWidget(parent), brandName_(std::move(brandName)) {
    // One spinner step every 80 ms. The step wraps at kSpinnerSteps.
    spin_.setInterval(80);
    QObject::connect(&spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpinnerSteps;
        update();
    });
}

void LaunchView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, kGroundTop);
    ground.setColorAt(1, kGroundBottom);
    painter.fillRect(rect(), ground);

    // The icon's side is 34% of the view's shorter side, centred across the view and at 36% of its
    // height.
    const qreal side = qMin(width(), height()) * 0.34;
    const QRectF icon((width() - side) / 2, height() * 0.36 - side / 2, side, side);
    // A soft shadow under the icon.
    for (int i = 6; i > 0; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 30, 90, 6));
        const qreal grow = i * 1.5;
        painter.drawRoundedRect(icon.adjusted(-grow, -grow + 4, grow, grow + 4),
                                side * 0.225 + grow, side * 0.225 + grow);
    }
    drawAppIcon(painter, icon);

    painter.setPen(Qt::white);
    painter.setFont(style::font(30, QFont::Bold));
    // The name goes in a 40-high band 22 below the icon.
    painter.drawText(QRectF(0, icon.bottom() + 22, width(), 40), Qt::AlignCenter, brandName_);

    // The spinner stays 70 above the bottom edge whatever the view's height.
    drawSpinner(painter, QPointF(width() / 2.0, height() - 70), 26, step_,
                QColor(255, 255, 255, 220));
}

void LaunchView::showEvent(QShowEvent*) {
    // The timer runs only while the view is shown.
    spin_.start();
}

void LaunchView::hideEvent(QHideEvent*) {
    spin_.stop();
}

}  // namespace platform::qt
