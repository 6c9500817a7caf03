#pragma once
// The navigation bar: the screen's title in the middle, the back button (or a left item)
// and the right-hand items, as text or system icons, gaps and activity spinners.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/qt/widgets/icons.h"

namespace platform::qt {

enum class BarItemKind {
    Button,
    FixedSpace,     // a gap of `width` points
    FlexibleSpace,  // a gap taking what is left beside the title
    Spinner,        // an activity spinner, turning while `spinning`
};

struct BarItemLook {
    QString title;  // shown when there is no icon
    std::optional<Icon> icon;
    bool bold = false;
    bool enabled = true;
    BarItemKind kind = BarItemKind::Button;
    double width = 0;       // a fixed space's
    bool bordered = false;  // a button drawn in a rounded frame
    bool spinning = false;
    bool spinnerShown = true;  // false: its place stays empty
    bool operator==(const BarItemLook&) const = default;
};

struct BarLook {
    QString title;
    // The back button, with the previous screen's title; "Back" when that is empty or long.
    std::optional<QString> backTitle;
    std::optional<BarItemLook> left;
    // The first item is at the right edge, the others follow leftwards.
    std::vector<BarItemLook> right;
    bool operator==(const BarLook&) const = default;
};

class NavigationBar : public QWidget {
  public:
    explicit NavigationBar(QWidget* parent = nullptr);

    void setLook(const BarLook& look);
    const BarLook& look() const { return look_; }

    std::function<void()> onBack;
    std::function<void()> onLeft;
    std::function<void(std::size_t index)> onRight;

    // The keyboard's way to the bar, as a click would: false when the bar shows no such
    // button, or only a disabled one.
    bool pressBack();
    bool pressRight(Icon icon);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();
    void layoutItems();

    BarLook look_;
    QWidget* leftButton_ = nullptr;
    std::vector<QWidget*> rightButtons_;
    QRectF titleRect_;
};

}  // namespace platform::qt
