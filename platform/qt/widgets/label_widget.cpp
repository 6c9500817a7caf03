/*
 * Draws a label's text with the painter and works everything out again at paint time. paintEvent
 * asks shownFont for the font, asks layoutLines for the lines in that font, then centres the block
 * of lines vertically. Each setter stores its value through replace and repaints only when replace
 * returns true. Nothing is cached, so a resize needs no extra call.
 */
#include "platform/qt/widgets/label_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include "platform/qt/widgets/replace.h"

namespace platform::qt {

LabelWidget::LabelWidget(QWidget* parent) : ViewWidget(parent) {}

void LabelWidget::setText(const QString& text) {
    if (replace(text_, text))
        update();
}

void LabelWidget::setTextFont(const QFont& font) {
    if (replace(font_, font))
        update();
}

void LabelWidget::setTextColor(const QColor& color) {
    if (replace(color_, color))
        update();
}

void LabelWidget::setHorizontalAlignment(Qt::Alignment alignment) {
    if (replace(alignment_, alignment))
        update();
}

void LabelWidget::setNumberOfLines(int lines) {
    if (replace(lines_, lines))
        update();
}

void LabelWidget::setMinimumPixelSize(qreal size) {
    if (replace(minimumPixelSize_, size))
        update();
}

QFont LabelWidget::shownFont() const {
    const int size = font_.pixelSize();
    // Shrinking applies only to one-line labels with a positive minimum and a font larger than it.
    // A font sized in points has a pixelSize of -1, so it is returned as it is.
    if (lines_ != 1 || minimumPixelSize_ <= 0 || size <= minimumPixelSize_)
        return font_;
    QString single = text_;
    // Newlines become spaces, matching the single line that layoutLines draws.
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qreal wanted = QFontMetricsF(font_).horizontalAdvance(single);
    if (wanted <= width())
        return font_;
    // Widths grow about in proportion to the size; the next smaller size catches rounding.
    QFont smaller = font_;
    // A first guess scaled by the overflow. Size 20, width 100 and wanted 160 give floor(12.5) =
    // 12, unless the minimum's ceiling is larger.
    int fitted = qMax(qCeil(minimumPixelSize_), qFloor(size * width() / wanted));
    smaller.setPixelSize(fitted);
    // Steps down a pixel at a time until the text fits or the minimum is reached. At the minimum
    // the text may still be elided.
    while (fitted > minimumPixelSize_ && QFontMetricsF(smaller).horizontalAdvance(single) > width())
        smaller.setPixelSize(--fitted);
    return smaller;
}

QStringList LabelWidget::layoutLines(const QFont& font) const {
    const QFontMetricsF metrics(font);
    const qreal width = this->width();
    if (lines_ == 1) {
        QString single = text_;
        single.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {metrics.elidedText(single, Qt::ElideRight, width)};
    }
    // How many lines the height holds, at least one even when the label is shorter than a line.
    const int fitting = qMax(1, int(height() / metrics.lineSpacing()));
    // A lines_ of 0 or below takes as many lines as fit.
    const int limit = lines_ <= 0 ? fitting : qMin(lines_, fitting);

    QStringList lines;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Checked before appending, so the line that reaches the limit gets the rest of the
            // paragraph rather than just its wrapped part.
            if (lines.size() + 1 == limit) {
                // The last line that fits takes the rest of the paragraph, cut short.
                lines << metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            // trimmed drops the spaces that the wrap leaves at a line's ends.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // Once the limit is reached, no more paragraphs are laid out.
        if (lines.size() >= limit)
            break;
    }
    return lines;
}

void LabelWidget::paintEvent(QPaintEvent* event) {
    // The base paints the background first, so the text goes over it.
    ViewWidget::paintEvent(event);
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = shownFont();
    painter.setFont(font);
    painter.setPen(color_);
    const QStringList lines = layoutLines(font);
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    // Height 50 and two lines of 20 start at y = 5, leaving 5 above and below.
    qreal y = (height() - lineHeight * lines.size()) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), lineHeight),
                         alignment_ | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

}  // namespace platform::qt
