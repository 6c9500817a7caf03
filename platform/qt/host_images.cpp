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

QImage decodedImage(const std::string& bytes) {
    return QImage::fromData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace platform::qt
