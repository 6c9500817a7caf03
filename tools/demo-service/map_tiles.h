#pragma once
// Map tiles of the street grid: 256x256 PNG pictures in the Web Mercator slippy-map
// numbering (zoom 0 to 19), drawn when first asked for and kept in a small cache that the
// app windows sharing the service share too.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tools/demo-service/canvas.h"
#include "tools/demo-service/street_grid.h"

namespace demo {

inline constexpr int kTileSize = 256;
inline constexpr int kMaxTileZoom = 19;

// What the tiles are drawn in.
inline constexpr Rgb kTileBackground{242, 239, 233};  // outside the grid
inline constexpr Rgb kTileTown{228, 224, 216};        // the blocks between the streets
inline constexpr Rgb kTilePark{196, 226, 178};
inline constexpr Rgb kTileStreet{255, 255, 255};
inline constexpr Rgb kTileStreetEdge{200, 196, 188};
inline constexpr Rgb kTileMainRoad{250, 200, 120};
inline constexpr Rgb kTileMainRoadEdge{214, 150, 70};
inline constexpr Rgb kTileLabel{70, 66, 60};

struct TileId {
    int z = 0, x = 0, y = 0;
};

// The tile of a "/tiles/{z}/{x}/{y}.png" path: plain decimal numbers within the zoom's
// range, nothing else; none otherwise.
std::optional<TileId> tileOfPath(std::string_view path);

Canvas drawTile(const StreetGrid& grid, TileId tile);
std::string encodePng(const Canvas& canvas);

struct Tile {
    std::string png;
    std::string etag;  // quoted, as the header carries it
};

// Whether an If-None-Match header names `etag` (or is "*").
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag);

// Thread-safe. Keeps the `capacity` tiles used last; every tile beyond the grid's reach is
// one shared plain tile.
class TileCache {
  public:
    TileCache(const StreetGrid& grid, std::size_t capacity);

    std::shared_ptr<const Tile> tile(TileId id);
    std::size_t size() const;

  private:
    using Key = std::uint64_t;
    using Order = std::list<Key>;  // most recently used first

    const StreetGrid& grid_;
    std::size_t capacity_;
    std::shared_ptr<const Tile> plain_;
    mutable std::mutex mutex_;
    Order order_;
    std::unordered_map<Key, std::pair<std::shared_ptr<const Tile>, Order::iterator>> tiles_;
};

}  // namespace demo
