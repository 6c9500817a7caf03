#include "platform/qt/widgets/view_widget.h"

#include <QPainter>

#include "platform/qt/widgets/replace.h"

namespace platform::qt {

ViewWidget::ViewWidget(QWidget* parent) : QWidget(parent) {}

void ViewWidget::setBackground(const QColor& color) {
    if (replace(background_, color))
        backgroundChanged();
}

void ViewWidget::setCornerRadius(qreal radius) {
    if (replace(cornerRadius_, radius))
        backgroundChanged();
}

void ViewWidget::backgroundChanged() {
    // A plain opaque rectangle covers everything behind it: Qt then leaves what is below
    // unpainted when only this view changes (a live picture's pane, thirty times a second).
    setAttribute(Qt::WA_OpaquePaintEvent, background_.alpha() == 255 && cornerRadius_ <= 0);
    update();
}

void ViewWidget::paintEvent(QPaintEvent*) {
    paintBackground();
}

void ViewWidget::paintBackground(const QRect& covered) {
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    if (cornerRadius_ <= 0) {
        for (const QRect& part : QRegion(rect()).subtracted(covered))
            painter.fillRect(part, background_);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}

}  // namespace platform::qt
