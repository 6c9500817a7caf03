/*
 * Finds the directory of named images, loads those images by name with a process-wide cache, and
 * wraps a Picture's pixels as a QImage that keeps the Picture alive.
 */
#include "platform/qt/host_images.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace platform::qt {

QString findImagesDirectory(const QString& executable, const QString& fallback) {
    const QFileInfo program(executable);
    const QString installed =
        QDir::cleanPath(program.absolutePath() + QStringLiteral("/../share/") + program.fileName() +
                        QStringLiteral("/images"));
    // For an executable /usr/bin/app this tries /usr/share/app/images and, if that is not a
    // directory, falls back to the given path.
    return QFileInfo(installed).isDir() ? installed : fallback;
}

QString imagesDirectory() {
    // Found only once, on the first call, and then kept for the life of the process.
    static const QString directory = findImagesDirectory(QCoreApplication::applicationFilePath(),
                                                         QStringLiteral(TRACKER_IMAGES_DIR));
    return directory;
}

QImage namedImage(const std::string& name) {
    // Entries are never evicted, and a name that failed to load is cached as a null image, so it
    // is not looked up on disk again.
    static QHash<QString, QImage> cache;
    const QString key = QString::fromStdString(name);
    if (key.isEmpty())
        return {};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // The pictures of resources/images, wherever imagesDirectory finds them; a double-density
    // one ("name@2x.png") is preferred and drawn at half its pixels.
    QString base = key;
    base.remove(QRegularExpression(QStringLiteral("\\.(png|jpg)$")));
    QImage image;
    for (const QString& file : {base + QStringLiteral("@2x.png"), base + QStringLiteral(".png"),
                                base + QStringLiteral(".jpg")}) {
        if (image.load(imagesDirectory() + QLatin1Char('/') + file))
            break;
    }
    cache.insert(key, image);
    return image;
}

// The QImage borrows the pixel memory; its cleanup function deletes the heap copy of the
// shared_ptr, so the Picture lives as long as the image does, and a null picture gives a null
// image.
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
