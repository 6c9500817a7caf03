#pragma once
// The pictures image views and buttons show: named images of the app's resources and
// decoded pictures from the network.

#include <QImage>
#include <QString>
#include <memory>
#include <string>

#include "platform/picture.h"

namespace platform::qt {

// The folder of the image resources: beside an installed program (a package, wherever its
// root lies), else the source tree's, for runs from the build tree.
QString imagesDirectory();
// The lookup behind it: <executable's folder>/../share/<executable's name>/images when that
// is a folder, else `fallback`.
QString findImagesDirectory(const QString& executable, const QString& fallback);

// The image resource `name` ("blueArrow.png" or "blueArrow"); a null image when the
// resources have none by that name.
QImage namedImage(const std::string& name);
// The pixels of `picture` as an image, read in place (the image keeps the picture alive);
// a null image for none.
QImage pictureImage(std::shared_ptr<const Picture> picture);

}  // namespace platform::qt
