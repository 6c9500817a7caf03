/*
 * Wraps a plain text editor in a widget that paints the rounded entry box around it, with the
 * editor kInset inside each edge. The editor is the focus proxy. An event filter on it repaints
 * the box on each focus change so the border follows, and reports focus-in with its reason. Its
 * textChanged goes to onEdited except while setText runs, which settingText_ marks.
 */
#include "platform/qt/widgets/text_area_widget.h"

#include <QFocusEvent>
#include <QPainter>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/entry_box.h"
#include "platform/qt/widgets/replace.h"

namespace platform::qt {
namespace {
constexpr int kInset = 5;
}

TextAreaWidget::TextAreaWidget(QWidget* parent)
    : QWidget(parent), editor_(new QPlainTextEdit(this)) {
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(style::font(17));
    editor_->setPalette(entryPalette(editor_->palette()));
    // The viewport paints no background of its own, so the box drawn by this widget shows through.
    editor_->viewport()->setAutoFillBackground(false);
    // As on a phone: no scroll bars, and Tab moves on rather than typing a tab.
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setTabChangesFocus(true);
    editor_->installEventFilter(this);
    setFocusProxy(editor_);
    QObject::connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_ && onEdited)
            onEdited(text());
    });
}

void TextAreaWidget::setText(const QString& text) {
    // Equal text skips setPlainText and the textChanged it would emit.
    if (text == this->text())
        return;
    // textChanged fires inside setPlainText, so the flag has to be set around that call.
    settingText_ = true;
    editor_->setPlainText(text);
    settingText_ = false;
}

void TextAreaWidget::setPlaceholder(const QString& placeholder) {
    if (editor_->placeholderText() != placeholder)
        editor_->setPlaceholderText(placeholder);
}

void TextAreaWidget::setBackground(const QColor& color) {
    if (replace(background_, color))
        update();
}

void TextAreaWidget::setCornerRadius(qreal radius) {
    if (replace(cornerRadius_, radius))
        update();
}

void TextAreaWidget::resizeEvent(QResizeEvent*) {
    // A 200 by 100 box gives the editor 190 by 90 at (5, 5).
    editor_->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
}

bool TextAreaWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();  // the border follows the focus
        if (event->type() == QEvent::FocusIn && onFocusIn)
            onFocusIn(static_cast<QFocusEvent*>(event)->reason());
    }
    // Passing to the base lets the editor still receive the focus events.
    return QWidget::eventFilter(watched, event);
}

void TextAreaWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawEntryBox(painter, rect(), background_, cornerRadius_, editor_->hasFocus());
}

}  // namespace platform::qt
