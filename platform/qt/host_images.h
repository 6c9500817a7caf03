#pragma once
// The pictures image views and buttons show: named images of the app's resources and
// decoded pictures from the network.

#include <QImage>
#include <memory>
#include <string>

#include "platform/picture.h"

namespace platform::qt {

// The image resource `name` ("blueArrow.png" or "blueArrow"); a null image when the
// resources have none by that name.
QImage namedImage(const std::string& name);
// The pixels of `picture` as an image, read in place (the image keeps the picture alive);
// a null image for none.
QImage pictureImage(std::shared_ptr<const Picture> picture);

}  // namespace platform::qt
