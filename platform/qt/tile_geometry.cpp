#include "platform/qt/tile_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::qt::tiles {
namespace {

// The latitude where the square Mercator world ends.
constexpr double kMaxLatitude = 85.0511287798066;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// A side of the view: 0 when not a number, else within 0 .. kMaxViewSide.
double viewSide(double side) {
    return std::isnan(side) ? 0 : std::clamp(side, 0.0, kMaxViewSide);
}

}  // namespace

double mercatorY(double latitude) {
    if (std::isnan(latitude))
        return 0.5;
    const double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
    // Clamped too: at the edge rounding gives a hair past 0 or 1.
    const double y =
        0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
    return std::clamp(y, 0.0, 1.0);
}

double latitudeAt(double y) {
    const double n = std::numbers::pi * (1 - 2 * y);
    return std::atan(std::sinh(n)) * 180 / std::numbers::pi;
}

WorldCamera fitRegionCamera(const ui::CoordinateRegion& region, double width, double height) {
    const double latitude = finiteOr(region.center.latitude, 0);
    const double longitude = std::remainder(finiteOr(region.center.longitude, 0), 360.0);
    WorldCamera camera;
    camera.x = (longitude + 180) / 360;
    camera.y = mercatorY(latitude);
    // NaN spans and sizes fail the `> 0` tests and set no limit.
    const double half = region.span.latitudeDelta / 2;
    const double spanX = region.span.longitudeDelta / 360;
    const double spanY = mercatorY(latitude - half) - mercatorY(latitude + half);
    double zoom = kMaxCameraZoom;
    if (spanX > 0 && width > 0)
        zoom = std::min(zoom, std::log2(viewSide(width) / (spanX * kTileSize)));
    if (spanY > 0 && height > 0)
        zoom = std::min(zoom, std::log2(viewSide(height) / (spanY * kTileSize)));
    camera.zoom = std::clamp(finiteOr(zoom, 0), 0.0, kMaxCameraZoom);
    return camera;
}

int TileRange::wrappedColumn(std::int64_t column) const {
    const std::int64_t n = std::int64_t{1} << z;
    return static_cast<int>(((column % n) + n) % n);
}

TileRange visibleTileRange(const WorldCamera& camera, double width, double height) {
    TileRange range;
    width = viewSide(width);
    height = viewSide(height);
    if (width <= 0 || height <= 0)
        return range;
    const double zoom = std::clamp(finiteOr(camera.zoom, 0), 0.0, kMaxCameraZoom);
    // A whole number of worlds either way shows the same tiles.
    const double x = finiteOr(camera.x, 0.5) - std::floor(finiteOr(camera.x, 0.5));
    const double y = std::clamp(finiteOr(camera.y, 0.5), 0.0, 1.0);
    range.z = std::clamp(static_cast<int>(std::lround(zoom)), 0, kMaxZoom);
    const std::int64_t n = std::int64_t{1} << range.z;
    const double pixels = kTileSize * std::exp2(zoom);
    range.tile = pixels / static_cast<double>(n);
    range.originX = width / 2 - x * pixels;
    range.originY = height / 2 - y * pixels;
    // Everything is bounded now: |origin| / tile is at most n plus the view in tiles.
    auto index = [&](double at) { return static_cast<std::int64_t>(std::floor(at / range.tile)); };
    // A side shows at most this many tiles past its first; rounding may add one more, whose
    // edge only touches the view's.
    auto most = [&](double side) {
        return static_cast<std::int64_t>(std::ceil(side / range.tile));
    };
    range.left = index(-range.originX);
    range.right = std::min(index(width - range.originX), range.left + most(width));
    range.top = std::max<std::int64_t>(0, index(-range.originY));
    range.bottom = std::min({n - 1, index(height - range.originY), range.top + most(height)});
    return range;
}

}  // namespace platform::qt::tiles
