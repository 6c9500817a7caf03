/*
 * Draws the alert and routes its input. rebuild() replaces the button widgets whenever the look
 * changes. layoutCard() measures the text and places the card and buttons for the current size,
 * and paintEvent draws from the rects it stored. Button clicks, Return and Escape all go through
 * click(), which hands the index to onButton. Mouse presses and wheel turns over the overlay are
 * kept from the widgets beneath it.
 */
#include "platform/qt/widgets/alert_overlay.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/qt/host_style.h"

namespace platform::qt {
namespace {

constexpr int kCardWidth = 270;
constexpr int kButtonHeight = 44;
constexpr qreal kTextInset = 16;
constexpr qreal kCornerRadius = 14;

// Measuring and painting both call these, so the measured heights match the drawn text.
QFont titleFont() {
    return style::font(17, QFont::DemiBold);
}
QFont messageFont() {
    return style::font(13);
}

// One button of the card: its title, a grey wash while pressed.
class AlertButton : public QAbstractButton {
  public:
    // With no focus of their own, the buttons leave the keyboard with the overlay, where Return
    // and Escape are handled.
    AlertButton(const QString& title, bool preferred, QWidget* parent)
        : QAbstractButton(parent), preferred_(preferred) {
        setText(title);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (isDown())
            painter.fillRect(rect(), QColor(0, 0, 0, 25));
        painter.setFont(style::font(17, preferred_ ? QFont::DemiBold : QFont::Normal));
        painter.setPen(style::kTint);
        // The title is cut with an ellipsis to the width left between the 8-pixel margins on each
        // side.
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width() - 16));
    }

  private:
    bool preferred_;
};

// The height of the text wrapped to the card's text width (270 − 2×16 = 238). 10000 is only a tall
// bound. Empty text gives 0, so layoutCard drops its gap.
qreal textHeight(const QFont& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, kCardWidth - 2 * kTextInset, 10000),
                      Qt::TextWordWrap | Qt::AlignHCenter, text)
        .height();
}

}  // namespace

AlertOverlay::AlertOverlay(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void AlertOverlay::setLook(const AlertLook& look) {
    // An equal look keeps the existing buttons, and with them any press in progress.
    if (look == look_)
        return;
    look_ = look;
    rebuild();
}

void AlertOverlay::rebuild() {
    // Later: the old buttons may be the ones whose click is being handled.
    for (QWidget* button : buttons_) {
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    const int count = look_.buttons.size();
    for (int i = 0; i < count; ++i) {
        // The first button is the cancel one when there are several: iOS sets it in bold.
        auto* button = new AlertButton(look_.buttons[i], i == 0, this);
        // i is captured by value, so each button reports its own index.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, i] { click(i); });
        buttons_.push_back(button);
        button->show();
    }
    layoutCard();
    update();
}

void AlertOverlay::click(int index) {
    if (onButton)
        onButton(index);
}

void AlertOverlay::resizeEvent(QResizeEvent*) {
    layoutCard();
}

void AlertOverlay::layoutCard() {
    const qreal textWidth = kCardWidth - 2 * kTextInset;
    const qreal titleHeight = textHeight(titleFont(), look_.title);
    const qreal messageHeight = textHeight(messageFont(), look_.message);
    // The 4-pixel gap appears only when both a title and a message are shown.
    const qreal gap = titleHeight > 0 && messageHeight > 0 ? 4 : 0;
    // There are 20 pixels above the title and below the message. For example, a title 22 high and
    // a message 36 high give 20+22+4+36+20 = 102. With two buttons side by side that makes a card
    // 146 high.
    const int textBlock = qCeil(20 + titleHeight + gap + messageHeight + 20);
    const int rows = sideBySide() ? 1 : look_.buttons.size();
    const int cardHeight = textBlock + rows * kButtonHeight;

    // The card is centred in the overlay, using integer division.
    card_ = QRect((width() - kCardWidth) / 2, (height() - cardHeight) / 2, kCardWidth, cardHeight);
    titleRect_ = QRectF(card_.left() + kTextInset, card_.top() + 20, textWidth, titleHeight);
    messageRect_ =
        QRectF(card_.left() + kTextInset, titleRect_.bottom() + gap, textWidth, messageHeight);

    const int top = card_.top() + textBlock;
    for (int i = 0; i < int(buttons_.size()); ++i) {
        if (sideBySide()) {
            const int half = kCardWidth / 2;
            // With two buttons, button 0 takes the left half (135 pixels) and button 1 the right
            // half.
            buttons_[i]->setGeometry(card_.left() + i * half, top, half, kButtonHeight);
        } else {
            // Stacked: the cancel button goes last, under the others.
            const int row = look_.buttons.size() > 2 ? (i == 0 ? rows - 1 : i - 1) : i;
            buttons_[i]->setGeometry(card_.left(), top + row * kButtonHeight, kCardWidth,
                                     kButtonHeight);
        }
    }
}

void AlertOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));

    QPainterPath card;
    card.addRoundedRect(QRectF(card_), kCornerRadius, kCornerRadius);
    painter.fillPath(card, QColor(250, 250, 250, 248));
    // Clipping keeps the text and hairlines inside the rounded corners.
    painter.setClipPath(card);

    painter.setPen(style::kText);
    painter.setFont(titleFont());
    painter.drawText(titleRect_, Qt::TextWordWrap | Qt::AlignHCenter, look_.title);
    painter.setFont(messageFont());
    painter.drawText(messageRect_, Qt::TextWordWrap | Qt::AlignHCenter, look_.message);

    // Hairlines above each row of buttons, and between two side by side.
    const QColor line(0, 0, 0, 50);
    for (QWidget* button : buttons_) {
        // The hairline lies half a pixel above the button's top edge.
        painter.fillRect(QRectF(button->x(), button->y() - 0.5, button->width(), 0.5), line);
        // Only the right-hand button has a card-left beside it, so only one vertical line is drawn
        // between the two.
        if (sideBySide() && button->x() > card_.left())
            painter.fillRect(QRectF(button->x() - 0.25, button->y(), 0.5, button->height()), line);
    }
}

void AlertOverlay::keyPressEvent(QKeyEvent* event) {
    const int count = look_.buttons.size();
    // With no buttons there is nothing to pick, so every key goes to QWidget.
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The preferred button: the first after the cancel one, else the only one.
            click(count == 1 ? 0 : 1);
            break;
        case Qt::Key_Escape:
            click(0);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

// These empty overrides leave the event accepted, so presses and wheel turns do not reach the
// parent widget.
void AlertOverlay::mousePressEvent(QMouseEvent*) {}

void AlertOverlay::wheelEvent(QWheelEvent*) {}

}  // namespace platform::qt
