// Input: any doubles, as a region (centre and span) and a map's size in pixels. The camera
// fitted from them must lie in the world at a zoom in range, and the tile range it shows
// must hold no more tiles than that size can show, each column wrapping into the world.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/qt/tile_geometry.h"

namespace {

using namespace platform::qt::tiles;

double take(const std::uint8_t*& data, std::size_t& size) {
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

void check(bool holds) {
    if (!holds)
        std::abort();
}

// The most tiles a side of `pixels` can show at a tile of `tile` pixels.
std::int64_t mostAlong(double pixels, double tile) {
    const double side = std::isnan(pixels) ? 0 : std::fmin(std::fmax(pixels, 0), kMaxViewSide);
    return static_cast<std::int64_t>(std::ceil(side / tile)) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ui::CoordinateRegion region;
    region.center.latitude = take(data, size);
    region.center.longitude = take(data, size);
    region.span.latitudeDelta = take(data, size);
    region.span.longitudeDelta = take(data, size);
    const double width = take(data, size);
    const double height = take(data, size);

    const WorldCamera camera = fitRegionCamera(region, width, height);
    check(camera.x >= 0 && camera.x <= 1 && camera.y >= 0 && camera.y <= 1);
    check(camera.zoom >= 0 && camera.zoom <= kMaxCameraZoom);

    // Also a camera straight from the input, as a user's pans and zooms might leave it.
    const WorldCamera given{region.center.latitude, region.center.longitude,
                            region.span.latitudeDelta};
    for (const WorldCamera& shown : {camera, given}) {
        const TileRange range = visibleTileRange(shown, width, height);
        check(range.z >= 0 && range.z <= kMaxZoom);
        check(std::isfinite(range.originX) && std::isfinite(range.originY));
        check(std::isfinite(range.tile) && range.tile > 0);
        if (range.count() == 0)
            continue;
        const std::int64_t n = std::int64_t{1} << range.z;
        check(range.right - range.left + 1 <= mostAlong(width, range.tile));
        check(range.bottom - range.top + 1 <= mostAlong(height, range.tile));
        check(range.top >= 0 && range.bottom < n);
        // Walked as the map walks it: the count is bounded, so is the walk.
        std::int64_t walked = 0;
        for (std::int64_t row = range.top; row <= range.bottom; ++row)
            for (std::int64_t column = range.left; column <= range.right; ++column) {
                const int wrapped = range.wrappedColumn(column);
                check(wrapped >= 0 && wrapped < n);
                check(++walked <= range.count());
            }
        check(walked == range.count());
    }
    return 0;
}
