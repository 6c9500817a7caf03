#pragma once
// The slippy map's arithmetic in plain numbers, without Qt, so it can be tested and fuzzed
// on its own: Web Mercator, the camera that fits a region, and the range of tiles a camera
// shows. Any doubles may come in (a wild answer, a widget of no size); what comes out is
// finite and in range, and a tile range never holds more tiles than its size can show.

#include <cstdint>

#include "platform/ui/map_view.h"

namespace platform::qt::tiles {

constexpr int kTileSize = 256;
constexpr int kMaxZoom = 19;
// The camera may zoom past the last tile level; tiles are then drawn enlarged.
constexpr double kMaxCameraZoom = kMaxZoom + 2;
// The largest side of a map taken into account, in pixels; beyond it tiles are not asked for.
constexpr double kMaxViewSide = 1 << 15;

// A camera in world coordinates (x and y from 0 to 1 across the map) and its zoom.
struct WorldCamera {
    double x = 0.5;
    double y = 0.5;
    double zoom = 0;
};

// World y of a latitude (0 to 1), clamped to the square Mercator world (±85.05°); 0.5 for NaN.
double mercatorY(double latitude);
double latitudeAt(double y);

// The camera that fits `region`'s span whole into `width` x `height` around its centre.
// A centre that is not finite reads as 0; a span that is not positive sets no limit.
WorldCamera fitRegionCamera(const ui::CoordinateRegion& region, double width, double height);

// The tiles a camera shows in `width` x `height` pixels, at the tile level nearest its zoom.
struct TileRange {
    int z = 0;
    double tile = kTileSize;  // a tile's side in pixels at the camera's zoom
    // Where the top-left corner of tile (0, 0) shows.
    double originX = 0;
    double originY = 0;
    // Columns (not yet wrapped around the world) and rows, both inclusive; empty when the
    // last is before the first.
    std::int64_t left = 0;
    std::int64_t right = -1;
    std::int64_t top = 0;
    std::int64_t bottom = -1;

    std::int64_t count() const {
        return right < left || bottom < top ? 0 : (right - left + 1) * (bottom - top + 1);
    }
    // A column wrapped into 0 .. 2^z - 1.
    int wrappedColumn(std::int64_t column) const;
};
TileRange visibleTileRange(const WorldCamera& camera, double width, double height);

}  // namespace platform::qt::tiles
