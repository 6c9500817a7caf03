/*
 * Shows a dark rounded box in the middle of the widget (moved down by yOffset), with an optional
 * spinner, label and details stacked inside. The layout is measured on first use by layout() and
 * cached in layout_ until the look or the size changes. paintEvent and the spinner timer's partial
 * repaint both read that cache. The timer runs only while there is a spinner and the widget is
 * visible. Presses and wheel turns stop here.
 */
#include "platform/qt/widgets/hud_widget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/host_style.h"
#include "platform/qt/widgets/replace.h"
#include "platform/qt/widgets/spinner.h"

namespace platform::qt {
namespace {

constexpr qreal kSpinnerSize = 37;
constexpr qreal kPadding = 4;
constexpr qreal kCornerRadius = 10;

QFont labelFont() {
    return style::font(16, QFont::DemiBold);
}
QFont detailsFont() {
    return style::font(12, QFont::DemiBold);
}

}  // namespace

// Where the parts of the box go, measured for the widget's size.
struct HudWidget::Layout {
    // A part that is not shown keeps an empty rect.
    QRectF box, spinner, label, details;
};

HudWidget::HudWidget(QWidget* parent) : ViewWidget(parent) {
    // Every 80 ms the spinner steps, and only the box's area is repainted.
    spin_.setInterval(80);
    QObject::connect(&spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpinnerSteps;
        update(boxRect().toAlignedRect());
    });
}

HudWidget::~HudWidget() = default;

void HudWidget::setLook(const HudLook& look) {
    // Resetting layout_ makes the next paint measure again for the new look.
    if (!replace(look_, look))
        return;
    layout_.reset();
    updateSpinning();
    update();
}

const HudWidget::Layout& HudWidget::layout() const {
    // The layout is measured here on first use and kept until setLook or a resize resets it.
    if (!layout_)
        layout_ = std::make_unique<Layout>(measured());
    return *layout_;
}

HudWidget::Layout HudWidget::measured() const {
    Layout parts;
    const qreal margin = look_.margin;
    // The text may be as wide as the widget less four margins: a widget 300 wide with margin 20
    // gives 220. The result never goes below 0.
    const qreal maxWidth = qMax<qreal>(0, width() - 4 * margin);

    // A label too long for one line wraps at its words, as a notice must be read whole (a
    // word longer than the line is cut).
    const QSizeF labelSize =
        look_.label.isEmpty() ? QSizeF()
                              : QFontMetricsF(labelFont())
                                    .boundingRect(QRectF(0, 0, maxWidth, height()),
                                                  Qt::TextWordWrap | Qt::AlignHCenter, look_.label)
                                    .size()
                                    .boundedTo(QSizeF(maxWidth, height()));
    // The details' size is not bounded to the widget, as the label's is.
    const QSizeF detailsSize =
        look_.details.isEmpty()
            ? QSizeF()
            : QFontMetricsF(detailsFont())
                  .boundingRect(QRectF(0, 0, maxWidth, height()),
                                Qt::TextWordWrap | Qt::AlignHCenter, look_.details)
                  .size();
    const QSizeF spinnerSize = look_.spinner ? QSizeF(kSpinnerSize, kSpinnerSize) : QSizeF();

    // The parts stack from the top, kPadding apart.
    qreal contentWidth = qMax(spinnerSize.width(), qMax(labelSize.width(), detailsSize.width()));
    qreal contentHeight = spinnerSize.height();
    // The heights of the parts that are shown add up, with kPadding between them. A spinner (37),
    // a label 20 high and details 15 high give 37+4+20+4+15 = 80. With margin 15 the box is then
    // 110 high.
    for (const QSizeF& part : {labelSize, detailsSize}) {
        if (!part.isEmpty())
            contentHeight += (contentHeight > 0 ? kPadding : 0) + part.height();
    }
    const QSizeF boxSize(contentWidth + 2 * margin, contentHeight + 2 * margin);
    parts.box = QRectF(
        QPointF((width() - boxSize.width()) / 2, (height() - boxSize.height()) / 2 + look_.yOffset),
        boxSize);

    qreal y = parts.box.top() + margin;
    // Each part is centred across the box and stacked downward. An empty part takes no room and
    // leaves its target rect empty.
    auto place = [&](const QSizeF& size, QRectF& target) {
        if (size.isEmpty())
            return;
        target = QRectF(parts.box.left() + (boxSize.width() - size.width()) / 2, y, size.width(),
                        size.height());
        y += size.height() + kPadding;
    };
    place(spinnerSize, parts.spinner);
    place(labelSize, parts.label);
    place(detailsSize, parts.details);
    return parts;
}

QRectF HudWidget::boxRect() const {
    return layout().box;
}

void HudWidget::paintEvent(QPaintEvent* event) {
    ViewWidget::paintEvent(event);
    const Layout& parts = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 204));
    painter.drawRoundedRect(parts.box, kCornerRadius, kCornerRadius);

    // The spinner is drawn at the centre of its rect, turned to the current step.
    if (look_.spinner)
        drawSpinner(painter, parts.spinner.center(), kSpinnerSize, step_, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    painter.drawText(parts.label, Qt::AlignCenter | Qt::TextWordWrap, look_.label);
    painter.setFont(detailsFont());
    painter.drawText(parts.details, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     look_.details);
}

void HudWidget::updateSpinning() {
    // The timer runs only while both hold, so a hidden HUD does not keep stepping.
    if (look_.spinner && isVisible())
        spin_.start();
    else
        spin_.stop();
}

void HudWidget::showEvent(QShowEvent*) {
    updateSpinning();
}

void HudWidget::hideEvent(QHideEvent*) {
    updateSpinning();
}

void HudWidget::resizeEvent(QResizeEvent* event) {
    // The cached layout depends on the widget's size, so a resize drops it.
    layout_.reset();
    ViewWidget::resizeEvent(event);
}

void HudWidget::mousePressEvent(QMouseEvent* event) {
    // Accepting the event keeps presses and wheel turns from reaching the widgets under the HUD.
    event->accept();
}

void HudWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
}

}  // namespace platform::qt
