#pragma once
// The host's look: a light, iOS-like theme. One place for the colours, sizes and fonts
// every widget of the host draws with.

#include <QColor>
#include <QFont>

#include "platform/ui/color.h"

namespace platform::qt::style {

// Colours.
inline const QColor kTint{0, 122, 255};
inline const QColor kText{0, 0, 0};
inline const QColor kSecondaryText{142, 142, 147};
inline const QColor kPlaceholder{199, 199, 205};
inline const QColor kSeparator{200, 199, 204};
inline const QColor kDisabled{199, 199, 204};
inline const QColor kGroupedBackground{242, 242, 247};
inline const QColor kBarBackground{248, 248, 250};
inline const QColor kCellBackground{255, 255, 255};
inline const QColor kCellHighlight{217, 217, 217};
inline const QColor kFieldBorder{209, 209, 214};
inline const QColor kDestructive{255, 59, 48};

// Sizes, in points.
constexpr int kNavigationBarHeight = 44;
constexpr double kCellInset = 15;

QColor toQColor(const ui::Color& color);
// The UI font (Inter when installed, else DejaVu Sans) at `size` points.
QFont font(double size, QFont::Weight weight = QFont::Normal);

}  // namespace platform::qt::style
