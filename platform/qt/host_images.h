#pragma once
// The pictures image views and buttons show: named images of the app's resources and
// picture bytes from the network.

#include <QImage>
#include <string>

namespace platform::qt {

// The image resource `name` ("blueArrow.png" or "blueArrow"); a null image when the
// resources have none by that name.
QImage namedImage(const std::string& name);
// Decodes picture bytes (JPEG, PNG); a null image when they are not a picture.
QImage decodedImage(const std::string& bytes);

}  // namespace platform::qt
