#include "platform/qt/host_style.h"

#include <QStringList>

namespace platform::qt::style {

QColor toQColor(const ui::Color& color) {
    return QColor(color.red, color.green, color.blue, color.alpha);
}

QFont font(double size, QFont::Weight weight) {
    QFont font;
    // Qt falls back along the list when a family is missing.
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    // One point is one device-independent pixel.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

}  // namespace platform::qt::style
