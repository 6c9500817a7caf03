#pragma once
// A label: plain text drawn with the painter (never read as markup), vertically centred,
// cut to its number of lines with an ellipsis; 0 lines means as many as fit. A one-line
// label may shrink its text to fit before cutting it.

#include <QFont>
#include <QString>

#include "platform/qt/widgets/view_widget.h"

namespace platform::qt {

class LabelWidget : public ViewWidget {
  public:
    explicit LabelWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setHorizontalAlignment(Qt::Alignment alignment);
    void setNumberOfLines(int lines);
    // A one-line text too wide for the label shrinks down to this pixel size before it is
    // cut; 0 never shrinks.
    void setMinimumPixelSize(qreal size);
    // The font the text is drawn in: the label's, or a smaller one that fits the width.
    QFont shownFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The lines as drawn: wrapped at the width, the last one elided when text is left over.
    QStringList layoutLines(const QFont& font) const;

    QString text_;
    QFont font_;
    QColor color_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int lines_ = 1;
    qreal minimumPixelSize_ = 0;
};

}  // namespace platform::qt
