#include "platform/qt/host_images.h"

#include <QHash>
#include <QRegularExpression>

namespace platform::qt {

QImage namedImage(const std::string& name) {
    static QHash<QString, QImage> cache;
    const QString key = QString::fromStdString(name);
    if (key.isEmpty())
        return {};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // The pictures of resources/images; a double-density one ("name@2x.png") is preferred
    // and drawn at half its pixels.
    QString base = key;
    base.remove(QRegularExpression(QStringLiteral("\\.(png|jpg)$")));
    QImage image;
    for (const QString& file : {base + QStringLiteral("@2x.png"), base + QStringLiteral(".png"),
                                base + QStringLiteral(".jpg")}) {
        if (image.load(QStringLiteral(TRACKER_IMAGES_DIR "/") + file))
            break;
    }
    cache.insert(key, image);
    return image;
}

QImage pictureImage(std::shared_ptr<const Picture> picture) {
    if (!picture)
        return {};
    const uchar* pixels = picture->pixels();
    const int width = picture->width(), height = picture->height();
    const auto bytesPerLine = qsizetype(picture->bytesPerLine());
    // Read-only over const pixels: drawing never copies them.
    return QImage(
        pixels, width, height, bytesPerLine, QImage::Format_RGB32,
        [](void* held) { delete static_cast<std::shared_ptr<const Picture>*>(held); },
        new std::shared_ptr<const Picture>(std::move(picture)));
}

}  // namespace platform::qt
