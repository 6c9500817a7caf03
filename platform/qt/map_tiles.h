#pragma once
// Web Mercator tile arithmetic of slippy maps: 256-pixel tiles, 2^z by 2^z at zoom z.
// Positions on the map are kept as "world" coordinates, x and y from 0 to 1 across the
// whole map (x eastwards from -180°, y southwards from 85.05°), so a zoom level only
// scales them.

#include <QPointF>
#include <QSizeF>
#include <cmath>
#include <compare>
#include <cstdint>
#include <string>

#include "platform/qt/tile_geometry.h"
#include "platform/ui/map_view.h"

namespace platform::qt::tiles {

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileKey&) const = default;
};

// The world point of a coordinate; latitudes beyond the projection's edge are clamped.
QPointF worldPoint(const ui::Coordinate2D& coordinate);
ui::Coordinate2D coordinateAt(const QPointF& world);

// Pixels across the whole world at a (fractional) zoom.
inline double worldPixels(double zoom) {
    return kTileSize * std::exp2(zoom);
}

// What a map of `size` pixels shows: its middle as a world point and its zoom.
struct Camera {
    QPointF center{0.5, 0.5};
    double zoom = 0;
};

// The camera that fits `region`'s span whole into `size` around its centre; zoom kept
// within 0..kMaxCameraZoom, whatever the region holds (see fitRegionCamera).
Camera fitRegion(const ui::CoordinateRegion& region, const QSizeF& size);
// The region a camera shows in `size`.
ui::CoordinateRegion regionOf(const Camera& camera, const QSizeF& size);

// The tile holding a world point at zoom `z` (x wrapped around the world, y clamped).
TileKey tileAt(const QPointF& world, int z);

// `urlTemplate` with its {z}, {x} and {y} filled in.
std::string tileURL(const std::string& urlTemplate, const TileKey& key);

// Whether a template is one tiles may come from: http or https with {z}, {x} and {y}.
bool isUsableTemplate(const std::string& urlTemplate);

}  // namespace platform::qt::tiles
