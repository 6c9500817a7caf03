#include "platform/qt/widgets/text_field_widget.h"

#include <QFocusEvent>
#include <QPainter>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/entry_box.h"
#include "platform/qt/widgets/replace.h"

namespace platform::qt {

TextFieldWidget::TextFieldWidget(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(10, 0, 10, 0);
    setFont(style::font(17));
    setPalette(entryPalette(palette()));
}

void TextFieldWidget::setBackground(const QColor& color) {
    if (replace(background_, color))
        update();
}

void TextFieldWidget::setCornerRadius(qreal radius) {
    if (replace(cornerRadius_, radius))
        update();
}

void TextFieldWidget::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
    if (onFocusIn)
        onFocusIn(event->reason());
}

void TextFieldWidget::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

void TextFieldWidget::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        drawEntryBox(painter, rect(), background_, cornerRadius_, hasFocus());
    }
    QLineEdit::paintEvent(event);
}

}  // namespace platform::qt
