#include "platform/qt/host_images.h"

#include <QHash>

namespace platform::qt {

QImage namedImage(const std::string& name) {
    static QHash<QString, QImage> cache;
    const QString key = QString::fromStdString(name);
    if (key.isEmpty())
        return {};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage image;
    // The resources of resources/images, built into the program under ":/images".
    for (const char* suffix : {"", ".png", ".jpg"}) {
        if (image.load(QStringLiteral(":/images/") + key + QLatin1String(suffix)))
            break;
    }
    cache.insert(key, image);
    return image;
}

QImage decodedImage(const std::string& bytes) {
    return QImage::fromData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace platform::qt
