/*
 * Builds the navigation bar's child widgets from a BarLook and lays them out around a centred
 * title. setLook rebuilds only when the look differs; rebuild retires the old children and creates
 * one BarButton, BarSpace or BarSpinner per right item, plus at most one left button, wiring
 * clicks to onLeft, onBack or onRight. layoutItems places the left button from the left edge and
 * the right items leftwards from the right edge, sizes flexible spaces, and stores titleRect_. It
 * runs after every rebuild and on every resize, and paintEvent elides the title into titleRect_.
 */
#include "platform/qt/widgets/navigation_bar.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include "platform/qt/accessibility.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/spinner.h"

namespace platform::qt {
namespace {

constexpr qreal kEdge = 8;
constexpr qreal kItemPadding = 8;
constexpr qreal kIconSize = 24;
constexpr qreal kChevronWidth = 13;
constexpr qreal kBorderPadding = 6;  // between a bordered item's frame and its title
constexpr qreal kSpinnerSize = 20;

QFont itemFont(bool bold) {
    return style::font(17, bold ? QFont::DemiBold : QFont::Normal);
}

QFont titleFont() {
    return style::font(17, QFont::DemiBold);
}

// One tappable item of the bar: an icon, a title, or the back chevron with a title.
class BarButton : public QAbstractButton {
  public:
    BarButton(const BarItemLook& look, bool back, QWidget* parent)
        : QAbstractButton(parent), look_(look), back_(back) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setEnabled(look.enabled);
        setText(look.title);
        if (look.icon)
            setAccessibleName(accessibility::iconName(*look.icon));
        // The width adds up everything paintEvent draws: content, the chevron and its 4-point gap
        // for a back button, padding on both sides and the frame's inner padding. For example, a
        // bordered text button whose title measures 40 gets 40 + 16 + 12 = 68.
        const qreal content =
            look.icon ? kIconSize
                      : QFontMetricsF(itemFont(look.bold)).horizontalAdvance(look.title);
        resize(qCeil(content + (back ? kChevronWidth + 4 : 0) + 2 * kItemPadding +
                     (look.bordered ? 2 * kBorderPadding : 0)),
               style::kNavigationBarHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = isEnabled() ? style::kTint : style::kDisabled;
        // A pressed button keeps its colour but fades to 30% opacity.
        if (isDown())
            color.setAlphaF(0.3);
        qreal x = kItemPadding;
        if (look_.bordered) {
            const QRectF frame(kItemPadding - 0.5, (height() - 30) / 2.0,
                               width() - 2 * kItemPadding + 1, 30);
            painter.setPen(QPen(color, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame, 5, 5);
            x += kBorderPadding;
        }
        if (back_) {
            // x must advance by the same kChevronWidth + 4 the constructor reserved, or the title
            // would be pushed past the button's width and clipped.
            drawIcon(painter, Icon::ChevronLeft,
                     QRectF(x - 7, (height() - 26) / 2.0, kChevronWidth + 13, 26), color);
            x += kChevronWidth + 4;
        }
        if (look_.icon) {
            drawIcon(painter, *look_.icon,
                     QRectF(x, (height() - kIconSize) / 2, kIconSize, kIconSize), color);
            // An icon replaces the title: the text set in the constructor is not drawn.
            return;
        }
        painter.setFont(itemFont(look_.bold));
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         look_.title);
    }

  private:
    BarItemLook look_;
    bool back_;
};

// A gap among the items; presses on it go to the bar.
class BarSpace : public QWidget {
  public:
    BarSpace(qreal width, QWidget* parent) : QWidget(parent) {
        // Presses pass through the gap to the bar beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(qMax(0, qRound(width)), style::kNavigationBarHeight);
    }
};

// An activity spinner among the items, turning on its own timer while it spins.
class BarSpinner : public QWidget {
  public:
    BarSpinner(const BarItemLook& look, QWidget* parent) : QWidget(parent), look_(look) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(qCeil(kSpinnerSize + 2 * kItemPadding), style::kNavigationBarHeight);
        // With an interval of 1000 / kSpinnerSteps, the frames make one full turn per second. The
        // look is fixed for this widget's life, since any change of look rebuilds the items.
        QObject::connect(&turn_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % kSpinnerSteps;
            update();
        });
        if (look.spinning && look.spinnerShown)
            turn_.start(1000 / kSpinnerSteps);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!look_.spinnerShown)
            return;
        QPainter painter(this);
        // The bar is light: a white spinner would not show on it, so all are drawn grey.
        drawSpinner(painter, QRectF(rect()).center(), kSpinnerSize, step_,
                    look_.enabled ? style::kSecondaryText : style::kDisabled);
    }

  private:
    BarItemLook look_;
    QTimer turn_;
    int step_ = 0;
};

}  // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent) {}

void NavigationBar::setLook(const BarLook& look) {
    // An equal look keeps the existing widgets, so a model update that changes nothing does not
    // destroy a button mid-press.
    if (look == look_)
        return;
    look_ = look;
    rebuild();
}

bool NavigationBar::pressBack() {
    // Returns true only when onBack was actually called.
    if (!look_.backTitle || !onBack)
        return false;
    onBack();
    return true;
}

bool NavigationBar::pressRight(Icon icon) {
    for (std::size_t i = 0; i < look_.right.size(); ++i) {
        const BarItemLook& item = look_.right[i];
        // The first enabled button with that icon wins, and it reports the same index into
        // look_.right that a click on it would.
        if (item.icon == icon && item.enabled && item.kind == BarItemKind::Button && onRight) {
            onRight(i);
            return true;
        }
    }
    return false;
}

void NavigationBar::rebuild() {
    // Later: the old items may be the ones whose click is being handled.
    if (leftButton_ != nullptr)
        rightButtons_.push_back(leftButton_);
    for (QWidget* button : rightButtons_) {
        button->hide();
        button->deleteLater();
    }
    // Both are cleared before anything is built, so they never point at widgets that are awaiting
    // deletion.
    leftButton_ = nullptr;
    rightButtons_.clear();

    if (look_.left) {
        auto* button = new BarButton(*look_.left, false, this);
        QObject::connect(button, &QAbstractButton::clicked, this, [this] {
            if (onLeft)
                onLeft();
        });
        leftButton_ = button;
    } else if (look_.backTitle) {
        // A previous title that would run into the screen's own gives way to "Back".
        QString title = *look_.backTitle;
        // backEnd is where the back title would end, and titleStart is where a bar-centred title
        // begins. For example, in a 375-wide bar with a title measuring 100, titleStart is 137.5.
        // A back title measuring 110 ends at 143, which is past 129.5, so it becomes "Back".
        const qreal backEnd = kEdge + kChevronWidth + 4 + kItemPadding +
                              QFontMetricsF(itemFont(false)).horizontalAdvance(title);
        const qreal titleStart =
            (width() - QFontMetricsF(titleFont()).horizontalAdvance(look_.title)) / 2;
        if (title.isEmpty() || backEnd > titleStart - kEdge)
            title = QStringLiteral("Back");
        // The fields are title, no icon, not bold and enabled; back = true adds the chevron.
        auto* button = new BarButton({title, std::nullopt, false, true}, true, this);
        QObject::connect(button, &QAbstractButton::clicked, this, [this] {
            if (onBack)
                onBack();
        });
        leftButton_ = button;
    }
    for (std::size_t i = 0; i < look_.right.size(); ++i) {
        const BarItemLook& item = look_.right[i];
        if (item.kind == BarItemKind::FixedSpace || item.kind == BarItemKind::FlexibleSpace) {
            rightButtons_.push_back(new BarSpace(item.width, this));
            continue;
        }
        if (item.kind == BarItemKind::Spinner) {
            rightButtons_.push_back(new BarSpinner(item, this));
            continue;
        }
        auto* button = new BarButton(item, false, this);
        // i indexes look_.right, which includes spaces and spinners, so onRight's index matches
        // the look, not a count of buttons.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (onRight)
                onRight(i);
        });
        rightButtons_.push_back(button);
    }
    for (QWidget* button : rightButtons_)
        button->show();
    if (leftButton_ != nullptr)
        leftButton_->show();
    layoutItems();
    update();
}

void NavigationBar::resizeEvent(QResizeEvent*) {
    layoutItems();
}

void NavigationBar::layoutItems() {
    // Starting at kEdge - kItemPadding lets each button's own padding put its content exactly
    // kEdge from the bar's edge; the right side mirrors this.
    qreal left = kEdge - kItemPadding;
    if (leftButton_ != nullptr) {
        leftButton_->move(qRound(left), 0);
        left += leftButton_->width();
    }
    const QFontMetricsF metrics(titleFont());
    const qreal titleWidth = metrics.horizontalAdvance(look_.title);

    // Flexible spaces share what the other items and a centred title leave.
    qreal right = width() - kEdge + kItemPadding;
    qreal used = 0;
    int flexible = 0;
    // rebuild pushes exactly one widget per look_.right entry in order, so look_.right[i]
    // describes rightButtons_[i].
    for (std::size_t i = 0; i < rightButtons_.size(); ++i) {
        if (look_.right[i].kind == BarItemKind::FlexibleSpace)
            ++flexible;
        else
            used += rightButtons_[i]->width();
    }
    if (flexible > 0) {
        const qreal titleEnd = (width() + titleWidth) / 2 + kEdge;
        // Flexible spaces split evenly what lies between the fixed items and the end of a centred
        // title (or the left button), and never go negative. For example, with a width of 375 and
        // a title measuring 100, titleEnd is 245.5. With used at 80 that leaves 49.5, so two
        // spaces get 24 each after flooring.
        const qreal share = qMax<qreal>(0, right - used - qMax(left, titleEnd)) / flexible;
        for (std::size_t i = 0; i < rightButtons_.size(); ++i)
            if (look_.right[i].kind == BarItemKind::FlexibleSpace)
                rightButtons_[i]->resize(qFloor(share), style::kNavigationBarHeight);
    }
    // The first item sits at the right edge. Afterwards right is the left edge of the leftmost
    // item.
    for (QWidget* button : rightButtons_) {
        right -= button->width();
        button->move(qRound(right), 0);
    }

    // Centred in the bar when it fits between the items, else centred in the space left.
    const qreal space = qMax<qreal>(0, right - left - 2 * kEdge);
    const qreal shown = qMin(titleWidth, space);
    qreal x = (width() - shown) / 2;
    // The outer qMax keeps the upper bound no lower than the lower one when the items crowd the
    // title. For example, with left at 160, right at 300 and a title measuring 150, the bounds
    // become [168, 168], so x is 168.
    x = qBound(left + kEdge, x, qMax(left + kEdge, right - kEdge - shown));
    titleRect_ = QRectF(x, 0, shown, height());
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), style::kBarBackground);
    // A one-pixel translucent black hairline runs along the bottom edge.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), QColor(0, 0, 0, 60));
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(style::kText);
    painter.drawText(
        titleRect_, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(look_.title, Qt::ElideRight, titleRect_.width() + 0.5));
}

}  // namespace platform::qt
