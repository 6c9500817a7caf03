#include "platform/qt/widgets/label_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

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

QStringList LabelWidget::layoutLines() const {
    const QFontMetricsF metrics(font_);
    const qreal width = this->width();
    if (lines_ == 1) {
        QString single = text_;
        single.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {metrics.elidedText(single, Qt::ElideRight, width)};
    }
    const int fitting = qMax(1, int(height() / metrics.lineSpacing()));
    const int limit = lines_ <= 0 ? fitting : qMin(lines_, fitting);

    QStringList lines;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() + 1 == limit) {
                // The last line that fits takes the rest of the paragraph, cut short.
                lines << metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() >= limit)
            break;
    }
    return lines;
}

void LabelWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_);
    const QStringList lines = layoutLines();
    const qreal lineHeight = QFontMetricsF(font_).lineSpacing();
    qreal y = (height() - lineHeight * lines.size()) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), lineHeight),
                         alignment_ | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

}  // namespace platform::qt
