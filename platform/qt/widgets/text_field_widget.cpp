/*
 * A line edit that paints the rounded entry box beneath its own text. Focus in and focus out
 * repaint it so the box reflects the focus, and focus in also reports its reason. Every field
 * shares one proxy style that swaps the password character.
 */
#include "platform/qt/widgets/text_field_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/entry_box.h"
#include "platform/qt/widgets/replace.h"

namespace platform::qt {
namespace {

// The application's style, but secure entry hides each character behind a small bullet,
// as phones do.
class BulletStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* bulletStyle() {
    // One for all entries; it goes with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new BulletStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

TextFieldWidget::TextFieldWidget(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // The 10-pixel margins keep the text clear of the rounded ends.
    setTextMargins(10, 0, 10, 0);
    setFont(style::font(17));
    setPalette(entryPalette(palette()));
    setStyle(bulletStyle());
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
