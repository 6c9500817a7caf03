/*
 * Draws and serves PNG map tiles of the street grid. tileOfPath turns a request path into a
 * TileId. TileCache::tile answers each id in one of three ways: the shared plain tile when the
 * grid cannot show on it, a cached tile, or a new one. A new tile goes through TileDrawing,
 * encodePng and etagOf. Projection maps degrees to pixels of one tile, and Box tests what lands on
 * it. Zoom thresholds decide which layers a tile gets. etagMatches compares a request's
 * If-None-Match against a tile's tag.
 */
#include "tools/demo-service/map_tiles.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "tools/demo-service/bitmap_font.h"

namespace demo {
namespace {

// Main roads appear from zoom 10, other streets and parks from 12, main road names from 14 and
// street names from 15.
constexpr int kMainRoadsFrom = 10;  // zoom levels
constexpr int kStreetsFrom = 12;
constexpr int kMainNamesFrom = 14;
constexpr int kStreetNamesFrom = 15;
// Streets are drawn this wide in metres until they reach their widest in pixels.
constexpr double kStreetMetres = 10, kMainRoadMetres = 18;
// The caps stop streets growing further once zoomed far in.
constexpr double kStreetMaxPixels = 28, kMainRoadMaxPixels = 44;
// Names of one street stand at least this far apart, in pixels.
constexpr double kNameSpacing = 300;

// Tile pixels of a place at the tile's zoom, Web Mercator.
class Projection {
  public:
    // size_ is the whole world's width in pixels at zoom z, 256·2^z. left_ and top_ are this
    // tile's offset in that world. Example: tile z=1, x=1 has size 512 and left 256.
    explicit Projection(TileId tile)
        : size_(kTileSize * std::ldexp(1.0, tile.z)),
          left_(static_cast<double>(tile.x) * kTileSize),
          top_(static_cast<double>(tile.y) * kTileSize),
          zoom_(tile.z) {}

    // Linear in longitude: at zoom 0, longitude 0 lands on pixel 128.
    double x(double lng) const { return (lng + 180) / 360 * size_ - left_; }
    // Mercator y from the sine of latitude. Latitude 0 gives s = 0, log 1 = 0, so half the world
    // height.
    double y(double lat) const {
        const double s = std::sin(lat * std::numbers::pi / 180);
        return (0.5 - std::log((1 + s) / (1 - s)) / (4 * std::numbers::pi)) * size_ - top_;
    }
    // Halves with each zoom level and shrinks with cos(latitude). At latitude 48 and zoom 16 this
    // is about 1.6 m per pixel.
    double metresPerPixel(double lat) const {
        return 156'543.034 * std::cos(lat * std::numbers::pi / 180) / std::ldexp(1.0, zoom_);
    }

  private:
    double size_, left_, top_;
    int zoom_;
};

// Pixel coordinates relative to the tile's top-left. Values may lie far outside 0..256.
struct Box {
    double left, top, right, bottom;

    // Strict overlap test. `margin` widens the tile by that many pixels on every side.
    bool meetsTile(double margin = 0) const {
        return right > -margin && bottom > -margin && left < kTileSize + margin &&
               top < kTileSize + margin;
    }
};

void fillBox(Canvas& canvas, Box box, Rgb colour) {
    if (!box.meetsTile())
        return;
    // Far-off edges are brought near first, so they fit an int.
    auto pixel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -4.0, 260.0))); };
    const int left = pixel(box.left), top = pixel(box.top);
    canvas.fill({left, top, pixel(box.right) - left, pixel(box.bottom) - top}, colour);
}

// Metres over metres per pixel, clamped. At latitude 48 and zoom 16, a street is 10/1.6 ≈ 6 px and
// a main road 18/1.6 ≈ 11 px. Far out they stay at 1 and 2 px.
int widthOf(const Projection& at, double lat, bool main) {
    const double metres = main ? kMainRoadMetres : kStreetMetres;
    const double widest = main ? kMainRoadMaxPixels : kStreetMaxPixels;
    const double narrowest = main ? 2 : 1;
    return static_cast<int>(
        std::lround(std::clamp(metres / at.metresPerPixel(lat), narrowest, widest)));
}

// Draws one tile once. draw moves the canvas out, so it must not be called twice.
class TileDrawing {
  public:
    TileDrawing(const StreetGrid& grid, TileId tile)
        : grid_(grid),
          tile_(tile),
          at_(tile),
          canvas_(kTileSize, kTileSize),
          centreLat_((grid.south() + grid.north()) / 2) {}

    // Layers from bottom to top: background, the grid's area, parks, streets, main roads, then
    // names.
    Canvas draw() {
        canvas_.fill({0, 0, kTileSize, kTileSize}, kTileBackground);
        fillBox(
            canvas_,
            {at_.x(grid_.west()), at_.y(grid_.north()), at_.x(grid_.east()), at_.y(grid_.south())},
            kTileTown);
        if (tile_.z >= kStreetsFrom)
            drawParks();
        // Streets before main roads, so main roads lie over the crossings.
        for (bool main : {false, true})
            if (tile_.z >= (main ? kMainRoadsFrom : kStreetsFrom)) {
                drawStreets(main, true);
                drawStreets(main, false);
            }
        for (bool main : {false, true})
            if (tile_.z >= (main ? kMainNamesFrom : kStreetNamesFrom))
                drawNames(main);
        return std::move(canvas_);
    }

  private:
    // One box per block between adjacent rows and columns. The block's top edge comes from row +
    // 1.
    void drawParks() {
        for (int row = 0; row + 1 < grid_.rows(); ++row)
            for (int column = 0; column + 1 < grid_.columns(); ++column)
                if (grid_.isPark(row, column))
                    fillBox(canvas_,
                            {at_.x(grid_.columnLng(column)), at_.y(grid_.rowLat(row + 1)),
                             at_.x(grid_.columnLng(column + 1)), at_.y(grid_.rowLat(row))},
                            kTilePark);
    }

    // The band a street covers, `extra` pixels wider on each side.
    Box band(bool eastWest, int index, int width, double extra) const {
        // Edges use extra = 1, giving a one-pixel border on each side of the fill.
        const double half = width / 2.0 + extra;
        if (eastWest) {
            const double y = at_.y(grid_.rowLat(index));
            return {at_.x(grid_.west()) - half, y - half, at_.x(grid_.east()) + half, y + half};
        }
        const double x = at_.x(grid_.columnLng(index));
        return {x - half, at_.y(grid_.north()) - half, x + half, at_.y(grid_.south()) + half};
    }

    // Edges first, for every street of the kind, so crossings stay open.
    void drawStreets(bool main, bool edges) {
        // The width is taken at the grid's centre latitude, so every street of a kind is equally
        // wide on a tile.
        const int width = widthOf(at_, centreLat_, main);
        // Streets only one pixel wide get no edge lines.
        if (edges && width < 2)
            return;
        const Rgb colour = main ? (edges ? kTileMainRoadEdge : kTileMainRoad)
                                : (edges ? kTileStreetEdge : kTileStreet);
        for (bool eastWest : {true, false}) {
            const int count = eastWest ? grid_.rows() : grid_.columns();
            for (int index = 0; index < count; ++index)
                if (StreetGrid::isMain(index) == main)
                    fillBox(canvas_, band(eastWest, index, width, edges ? 1 : 0), colour);
        }
    }

    // A street's name in the middle of every so many blocks, inside the street when it is
    // wide enough, else beside it.
    void drawNames(bool main) {
        // Text is doubled from zoom 18.
        const int scale = tile_.z >= 18 ? 2 : 1;
        const int width = widthOf(at_, centreLat_, main);
        // The name goes inside the street only if the street is at least two pixels taller than
        // the text.
        const bool inside = width >= textHeight(scale) + 2;
        for (bool eastWest : {true, false}) {
            const int count = eastWest ? grid_.rows() : grid_.columns();
            // Stretches are the blocks between consecutive crossing streets, one fewer than those
            // streets.
            const int stretches = (eastWest ? grid_.columns() : grid_.rows()) - 1;
            for (int index = 0; index < count; ++index) {
                if (StreetGrid::isMain(index) != main)
                    continue;
                const std::string name = eastWest ? grid_.rowName(index) : grid_.columnName(index);
                const Box street = band(eastWest, index, width, 0);
                const int length = textWidth(name, scale);
                for (int stretch = 0; stretch < stretches; ++stretch) {
                    // Both ends of the stretch, in pixels along the street.
                    const double a = eastWest ? at_.x(grid_.columnLng(stretch))
                                              : at_.y(grid_.rowLat(stretch + 1));
                    // Screen y grows southward, so for north-south streets the north end (row + 1)
                    // is a and b is the larger value.
                    const double b = eastWest ? at_.x(grid_.columnLng(stretch + 1))
                                              : at_.y(grid_.rowLat(stretch));
                    // How many stretches apart names stand to be at least 300 px apart. Example:
                    // 80 px stretches give ceil(3.75) = 4, so every fourth.
                    const int every =
                        std::max(1, static_cast<int>(std::ceil(kNameSpacing / (b - a))));
                    // East-west and north-south names stand in different blocks.
                    if ((stretch + index + (eastWest ? 0 : every / 2)) % every != 0 ||
                        b - a < length + 12)
                        continue;
                    const double middle = (a + b) / 2;
                    drawName(name, eastWest, street, middle, length, scale, inside);
                }
            }
        }
    }

    // Across the street, the text is centred when `inside`, else placed 2 px above or left of the
    // band. Along it, the text is centred on `middle`.
    void drawName(const std::string& name, bool eastWest, Box street, double middle, int length,
                  int scale, bool inside) {
        const int thickness = textHeight(scale);
        const double across = eastWest ? (inside ? (street.top + street.bottom - thickness) / 2
                                                 : street.top - 2 - thickness)
                                       : (inside ? (street.left + street.right - thickness) / 2
                                                 : street.left - 2 - thickness);
        const double along = middle - length / 2.0;
        const Box box = eastWest ? Box{along, across, along + length, across + thickness}
                                 : Box{across, along, across + thickness, along + length};
        // Names whose box misses the tile entirely are skipped.
        if (!box.meetsTile())
            return;
        const int x = static_cast<int>(std::lround(box.left));
        const int y = static_cast<int>(std::lround(box.top));
        // North-south names read upwards along their street.
        if (eastWest)
            drawText(canvas_, x, y, name, scale, kTileLabel);
        else
            drawTextUpwards(canvas_, x, y, name, scale, kTileLabel);
    }

    const StreetGrid& grid_;
    TileId tile_;
    Projection at_;
    Canvas canvas_;
    double centreLat_;
};

// Whether anything of the grid, its widest streets or names shows on the tile.
bool touchesGrid(const StreetGrid& grid, TileId tile) {
    // The margin is the widest main road plus two glyph heights plus 8 px, so roads and names
    // spilling past the grid's edge still draw.
    const Projection at(tile);
    const Box area{at.x(grid.west()), at.y(grid.north()), at.x(grid.east()), at.y(grid.south())};
    return area.meetsTile(kMainRoadMaxPixels + 2 * kGlyphHeight + 8);
}

// XOR-and-multiply hash over every byte, written as 16 hex digits in quotes. Equal PNG bytes
// always give equal tags.
std::string etagOf(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 0x100000001b3ULL;
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

std::shared_ptr<const Tile> makeTile(const Canvas& canvas) {
    auto tile = std::make_shared<Tile>();
    tile->png = encodePng(canvas);
    tile->etag = etagOf(tile->png);
    return tile;
}

// from_chars rejects '+', spaces and empty text. A '-' parses and is then refused by the range
// check. Leading zeros pass, so "007" is 7.
std::optional<int> wholeNumber(std::string_view text, int limit) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0 || value > limit)
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

// Example: "/tiles/3/4/2.png" gives z=3 with x and y allowed 0..7. "/tiles/1/0/0/0.png" fails,
// since y's text "0/0" is not a number.
std::optional<TileId> tileOfPath(std::string_view path) {
    constexpr std::string_view prefix = "/tiles/", suffix = ".png";
    if (!path.starts_with(prefix) || !path.ends_with(suffix))
        return std::nullopt;
    path = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    const auto first = path.find('/');
    const auto second = first == std::string_view::npos ? first : path.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto z = wholeNumber(path.substr(0, first), kMaxTileZoom);
    if (!z)
        return std::nullopt;
    // z is at most 19 here, so the shift fits an int.
    const int last = (1 << *z) - 1;
    const auto x = wholeNumber(path.substr(first + 1, second - first - 1), last);
    const auto y = wholeNumber(path.substr(second + 1), last);
    if (!x || !y)
        return std::nullopt;
    return TileId{*z, *x, *y};
}

Canvas drawTile(const StreetGrid& grid, TileId tile) {
    return TileDrawing(grid, tile).draw();
}

// Writes 8-bit RGB rows, without interlacing, into a string through a custom write callback.
std::string encodePng(const Canvas& canvas) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start a PNG picture");
    }
    // libpng reports errors by jumping back here. The structures are freed before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode a PNG picture");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(writer))
                ->append(reinterpret_cast<const char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()),
                 static_cast<png_uint_32>(canvas.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Row y starts pitch bytes per row into the canvas data.
    for (int y = 0; y < canvas.height(); ++y)
        png_write_row(png, canvas.data() + static_cast<std::ptrdiff_t>(y) * canvas.pitch());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Walks the comma-separated list, trimming each entry and dropping a "W/" prefix. Example:
// `W/"ab", "cd"` matches "\"cd\"". An empty header matches nothing.
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag) {
    while (!ifNoneMatch.empty()) {
        const auto comma = ifNoneMatch.find(',');
        std::string_view candidate = trimmed(ifNoneMatch.substr(0, comma));
        if (candidate.starts_with("W/"))
            candidate.remove_prefix(2);  // a weak match is enough for a GET
        if (candidate == "*" || candidate == etag)
            return true;
        if (comma == std::string_view::npos)
            break;
        ifNoneMatch.remove_prefix(comma + 1);
    }
    return false;
}

// A capacity of 0 becomes 1. The plain tile is encoded once and handed out to every caller.
TileCache::TileCache(const StreetGrid& grid, std::size_t capacity)
    : grid_(grid), capacity_(std::max<std::size_t>(capacity, 1)) {
    Canvas plain(kTileSize, kTileSize);
    plain.fill({0, 0, kTileSize, kTileSize}, kTileBackground);
    plain_ = makeTile(plain);
}

// Tiles out of the grid's reach never enter the cache or count toward its capacity.
std::shared_ptr<const Tile> TileCache::tile(TileId id) {
    if (!touchesGrid(grid_, id))
        return plain_;
    // z, x and y each fit in 24 bits (x and y are below 2^19), so the packed key is unique per
    // tile.
    const Key key =
        (static_cast<Key>(id.z) << 48) | (static_cast<Key>(id.x) << 24) | static_cast<Key>(id.y);
    {
        std::lock_guard lock(mutex_);
        if (auto found = tiles_.find(key); found != tiles_.end()) {
            // A hit moves the key to the front of the recency list without copying.
            order_.splice(order_.begin(), order_, found->second.second);
            return found->second.first;
        }
    }
    // Drawn outside the lock: two windows asking at once may both draw it, which is harmless.
    auto made = makeTile(drawTile(grid_, id));
    std::lock_guard lock(mutex_);
    // Another thread may have inserted the tile while this one drew. Its tile is returned and this
    // drawing is dropped.
    if (auto found = tiles_.find(key); found != tiles_.end())
        return found->second.first;
    order_.push_front(key);
    tiles_.emplace(key, std::pair{made, order_.begin()});
    // Only one entry is ever added at a time, so dropping the least recently used one restores the
    // limit.
    if (tiles_.size() > capacity_) {
        tiles_.erase(order_.back());
        order_.pop_back();
    }
    return made;
}

// Counts only drawn, cached tiles, not the plain one.
std::size_t TileCache::size() const {
    std::lock_guard lock(mutex_);
    return tiles_.size();
}

}  // namespace demo
