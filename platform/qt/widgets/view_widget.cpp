#include "platform/qt/widgets/view_widget.h"

#include <QPainter>

#include "platform/qt/widgets/replace.h"

namespace platform::qt {

ViewWidget::ViewWidget(QWidget* parent) : QWidget(parent) {}

void ViewWidget::setBackground(const QColor& color) {
    if (replace(background_, color))
        update();
}

void ViewWidget::setCornerRadius(qreal radius) {
    if (replace(cornerRadius_, radius))
        update();
}

void ViewWidget::paintEvent(QPaintEvent*) {
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    if (cornerRadius_ <= 0) {
        painter.fillRect(rect(), background_);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}

}  // namespace platform::qt
