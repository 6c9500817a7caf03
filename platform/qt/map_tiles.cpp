/*
 * Converts between map coordinates and world points, between a camera and the region it shows, and
 * from world points to tile keys and tile URLs. Latitude goes through `mercatorY` and `latitudeAt`
 * in both directions, while longitude maps linearly onto x. `regionOf` undoes `fitRegion` by
 * scaling the view size through `worldPixels`.
 */
#include "platform/qt/map_tiles.h"

#include <algorithm>
#include <cmath>

namespace platform::qt::tiles {
namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that itself contains `from` is
    // never rescanned and the loop cannot run forever.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

QPointF worldPoint(const ui::Coordinate2D& coordinate) {
    return {(coordinate.longitude + 180) / 360, mercatorY(coordinate.latitude)};
}

ui::Coordinate2D coordinateAt(const QPointF& world) {
    return {latitudeAt(world.y()), world.x() * 360 - 180};
}

Camera fitRegion(const ui::CoordinateRegion& region, const QSizeF& size) {
    const WorldCamera fitted = fitRegionCamera(region, size.width(), size.height());
    return {{fitted.x, fitted.y}, fitted.zoom};
}

ui::CoordinateRegion regionOf(const Camera& camera, const QSizeF& size) {
    const double pixels = worldPixels(camera.zoom);
    // The half height is in world units: the view's pixels divided by the pixels across the whole
    // world. North lies at the smaller y.
    const double halfHeight = size.height() / pixels / 2;
    const double north = latitudeAt(camera.center.y() - halfHeight);
    const double south = latitudeAt(camera.center.y() + halfHeight);
    ui::CoordinateRegion region;
    region.center = coordinateAt(camera.center);
    // With 256-pixel tiles at zoom 0, a view 256 pixels wide spans 360° of longitude.
    region.span = {north - south, size.width() / pixels * 360};
    return region;
}

TileKey tileAt(const QPointF& world, int z) {
    const int n = 1 << z;
    // C++ `%` keeps the dividend's sign, hence the fix-up. For example, x = -0.25 at z = 2 gives
    // floor(-1.0) = -1, then -1 % 4 = -1, plus 4 = 3.
    int x = static_cast<int>(std::floor(world.x() * n)) % n;
    if (x < 0)
        x += n;
    // The bottom edge, y = 1.0, would give row n, so it is clamped into the last row, n - 1.
    const int y = std::clamp(static_cast<int>(std::floor(world.y() * n)), 0, n - 1);
    return {z, x, y};
}

std::string tileURL(const std::string& urlTemplate, const TileKey& key) {
    std::string url = urlTemplate;
    replaceAll(url, "{z}", std::to_string(key.z));
    replaceAll(url, "{x}", std::to_string(key.x));
    replaceAll(url, "{y}", std::to_string(key.y));
    return url;
}

bool isUsableTemplate(const std::string& urlTemplate) {
    const bool web = urlTemplate.starts_with("http://") || urlTemplate.starts_with("https://");
    return web && urlTemplate.find("{z}") != std::string::npos &&
           urlTemplate.find("{x}") != std::string::npos &&
           urlTemplate.find("{y}") != std::string::npos;
}

}  // namespace platform::qt::tiles
