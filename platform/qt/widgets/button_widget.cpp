/*
 * Paints a ButtonWidget anew from its ButtonLook: the rounded fill, then the picture and title
 * centred together, then the focus ring. The state picks the title and colour in this order:
 * disabled, pressed, then normal. Return and Enter go to clickOnReturn, and other keys go to
 * QAbstractButton.
 */
#include "platform/qt/widgets/button_widget.h"

#include <QFontMetricsF>
#include <QPainter>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/focus_ring.h"

namespace platform::qt {
ButtonWidget::ButtonWidget(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ButtonWidget::setLook(const ButtonLook& look) {
    // An equal look skips both setText and the repaint.
    if (look == look_)
        return;
    look_ = look;
    setText(look.title);  // what accessibility and tests read
    update();
}

void ButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    // A background with alpha 0 (the transparent default) makes a plain button: no fill, a
    // normal-weight title, and the fade when pressed.
    const bool filled = look_.background.alpha() > 0;

    const qreal radius =
        look_.cornerRadius > 0 ? look_.cornerRadius : qMin<qreal>(10, height() / 2.0);
    if (filled) {
        QColor fill = look_.background;
        // A disabled fill keeps 45% of its alpha, and a pressed fill is darkened by a factor of
        // 118.
        if (!isEnabled())
            fill.setAlphaF(fill.alphaF() * 0.45);
        else if (pressed)
            fill = fill.darker(118);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

    QString title = look_.title;
    QColor color = look_.titleColor;
    if (!isEnabled()) {
        // The disabled and highlighted titles replace the title outright, so an empty one shows no
        // text in that state.
        title = look_.disabledTitle;
        color = look_.disabledColor;
    } else if (pressed) {
        title = look_.highlightedTitle;
        // A plain button with no colour of its own for the pressed state fades instead.
        color = look_.highlightedColor;
        if (!filled && color == look_.titleColor)
            color.setAlphaF(0.3);
    }

    QFont font = style::font(17, filled ? QFont::DemiBold : QFont::Normal);
    font.setUnderline(look_.underlined);
    const QFontMetricsF metrics(font);
    // The 6-pixel spacing is used only when there is both a title and a picture.
    const qreal spacing = title.isEmpty() || look_.image.isNull() ? 0 : 6;
    QSizeF imageSize;
    if (!look_.image.isNull()) {
        imageSize = look_.image.deviceIndependentSize();
        // boundedTo keeps the picture from growing: it shrinks to fit the widget with its aspect
        // kept, and is never enlarged.
        imageSize.scale(imageSize.boundedTo(size()), Qt::KeepAspectRatio);
    }
    // This is the title's room. At width 100 with a 20-pixel picture and spacing 6, it is
    // 100−20−6−8 = 66. Negative room is clamped to 0.
    const qreal available = width() - imageSize.width() - spacing - 8;
    const QString shown = metrics.elidedText(title, Qt::ElideRight, qMax<qreal>(0, available));
    const qreal total = imageSize.width() + spacing + metrics.horizontalAdvance(shown);
    // The picture and the title are centred as one block.
    qreal x = (width() - total) / 2;
    if (!look_.image.isNull()) {
        // When disabled or pressed, the picture is drawn at 40% opacity. Opacity is reset before
        // the title is drawn.
        if (!isEnabled() || pressed)
            painter.setOpacity(0.4);
        const QRectF target(QPointF(x, (height() - imageSize.height()) / 2), imageSize);
        painter.drawImage(target, look_.image);
        painter.setOpacity(1);
        x += imageSize.width() + spacing;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), radius);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

}  // namespace platform::qt
