// The map tiles: PNG pictures of the street grid in the slippy-map numbering, served with
// an ETag, drawn on demand and kept in a bounded cache.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <tuple>

#include "tests/demo_service/picture_checks.h"
#include "tests/demo_service/running_service.h"
#include "tools/demo-service/map_tiles.h"

namespace demo {

// gtest finds this PrintTo by argument-dependent lookup in namespace demo, so failed colour
// comparisons print rgb(r,g,b). int{} prints each channel as a number.
void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "rgb(" << int{colour.r} << "," << int{colour.g} << "," << int{colour.b} << ")";
}

namespace {

using testing::decodePng;
using testing::RgbPicture;
using testing::RunningService;
using testing::TempDir;

// Every place below is taken from this grid's rows and columns, so the tests follow the grid
// rather than fixed coordinates.
const StreetGrid& grid = StreetGrid::munich();

// Pixels of the whole world map at zoom `z` (Web Mercator).
struct WorldPixel {
    double x = 0, y = 0;
};

// The world is 256·2^z pixels on a side. x grows linearly with longitude, and y grows downward
// from the top with asinh(tan(lat)). Example: lat 0, lng 0 at z 0 gives size 256 and (128, 128),
// the middle of the map.
WorldPixel project(LatLng place, int z) {
    const double size = 256.0 * (1 << z);
    const double lat = place.lat * std::numbers::pi / 180;
    return {(place.lng + 180) / 360 * size,
            (1 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2 * size};
}

std::string tilePath(int z, long x, long y) {
    return "/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) +
           ".png";
}

// A block with nothing but town in it: no park, and no main road along its sides.
LatLng townBlockCentre() {
    // The middle of the block bounded by rows 12 and 13 and columns 12 and 13. The town-colour
    // check in the street test confirms that this block is plain town.
    return {(grid.rowLat(12) + grid.rowLat(13)) / 2, (grid.columnLng(12) + grid.columnLng(13)) / 2};
}

LatLng parkCentre() {
    // Scans the blocks row by row and returns the middle of the first park. The +1 < bounds keep
    // row + 1 and column + 1 on the grid.
    for (int row = 0; row + 1 < grid.rows(); ++row)
        for (int column = 0; column + 1 < grid.columns(); ++column)
            if (grid.isPark(row, column))
                return {(grid.rowLat(row) + grid.rowLat(row + 1)) / 2,
                        (grid.columnLng(column) + grid.columnLng(column + 1)) / 2};
    // Without a park, the park checks would mean nothing, so the test fails outright.
    throw std::logic_error("no park");
}

// Each test gets its own data directory and running service. Fetched tiles are kept per test in
// `tiles`, so sampling many pixels of one tile costs one request.
class MapTilesTest : public ::testing::Test {
  protected:
    // The colour the service's tiles show at a pixel of the world map.
    Rgb colourAt(WorldPixel at, int z) {
        // floor puts 511.7 in pixel 511. x / 256 then picks the tile and x % 256 the pixel inside
        // it. Example: x 511 is tile 1, pixel 255.
        const auto x = static_cast<long>(std::floor(at.x));
        const auto y = static_cast<long>(std::floor(at.y));
        const RgbPicture& tile = this->tile(z, x / 256, y / 256);
        return tile.at(static_cast<int>(x % 256), static_cast<int>(y % 256));
    }
    Rgb colourAt(LatLng place, int z) { return colourAt(project(place, z), z); }

    const RgbPicture& tile(int z, long x, long y) {
        // operator[] inserts an empty picture on first use, and width 0 marks it as not fetched
        // yet. A failed fetch leaves width 0, so the tile is fetched again on its next use.
        auto& picture = tiles[{z, x, y}];
        if (picture.width == 0) {
            auto answer = service.get(tilePath(z, x, y));
            EXPECT_TRUE(answer && answer->status == 200);
            // EXPECT is used rather than ASSERT because ASSERT cannot be used in a function that
            // returns a value. A failure is recorded and the test goes on.
            auto decoded = answer ? decodePng(answer->body) : std::nullopt;
            EXPECT_TRUE(decoded) << "tile " << z << "/" << x << "/" << y;
            if (decoded)
                picture = std::move(*decoded);
        }
        return picture;
    }

    // How many pixels of `colour` run left and right of a place (a north-south road's width).
    int runAcross(LatLng place, int z, Rgb colour) {
        const WorldPixel centre = project(place, z);
        if (colourAt(centre, z) != colour)
            return 0;
        // Counts the centre pixel, then steps outward on each side, up to 99 pixels, adding one
        // for each matching step until the colour changes. Example: a road 5 pixels wide centred
        // on the place gives 1 + 2 + 2 = 5.
        int run = 1;
        for (int side : {-1, 1})
            for (int step = 1; step < 100; ++step, ++run)
                if (colourAt(WorldPixel{centre.x + side * step, centre.y}, z) != colour)
                    break;
        return run;
    }

    // Searches a (2·reachX+1) by (2·reachY+1) box around the centre for the label colour. Callers
    // make the box long along the road and short across it.
    bool labelNear(WorldPixel centre, int z, int reachX, int reachY) {
        for (int dy = -reachY; dy <= reachY; ++dy)
            for (int dx = -reachX; dx <= reachX; ++dx)
                if (colourAt(WorldPixel{centre.x + dx, centre.y + dy}, z) == kTileLabel)
                    return true;
        return false;
    }

    TempDir dir;
    // service is declared after dir, so it starts in a directory that already exists and is
    // destroyed before that directory is.
    RunningService service{dir.path()};
    // Keyed by zoom, tile x and tile y.
    std::map<std::tuple<int, long, long>, RgbPicture> tiles;
};

TEST_F(MapTilesTest, EveryTileIsA256PixelSquarePng) {
    // A place turned into tile numbers at zoom 16 by dividing its world pixel by 256.
    const WorldPixel van = project({48.1372, 11.5756}, 16);
    // Zoom 0's single tile, the last tile at zoom 19 (2^19 = 524288 tiles to a side) and a tile
    // away from this place must all be full 256-pixel squares.
    for (const std::string& path :
         {tilePath(0, 0, 0), tilePath(16, long(van.x / 256), long(van.y / 256)),
          tilePath(19, 524287, 524287), tilePath(12, 2200, 1343) /* Berlin */}) {
        SCOPED_TRACE(path);
        auto answer = service.get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        const auto picture = decodePng(answer->body);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 256);
        EXPECT_EQ(picture->height, 256);
    }
}

TEST_F(MapTilesTest, StreetsShowWhereTheyRunAndTownOrParkBetween) {
    const LatLng street = grid.crossing(9, 9);  // neither is a main road
    const LatLng alongStreet{grid.rowLat(9), grid.columnLng(9) + 0.25 * 0.0067};
    const LatLng main = grid.crossing(10, 10);  // both are
    // 0.02 south of the grid's southern edge, so off the grid.
    const LatLng outside{grid.south() - 0.02, grid.west() + 0.05};
    struct Zoom {
        int z;
        Rgb streets, parks;
    };
    // At zoom 10, ordinary streets and parks both show as town. From zoom 12 on they get their own
    // colours, while main roads show at every zoom listed.
    const Zoom zooms[] = {
        {10, kTileTown, kTileTown},   {12, kTileStreet, kTilePark}, {14, kTileStreet, kTilePark},
        {16, kTileStreet, kTilePark}, {18, kTileStreet, kTilePark}, {19, kTileStreet, kTilePark},
    };
    for (const Zoom& zoom : zooms) {
        SCOPED_TRACE("zoom " + std::to_string(zoom.z));
        EXPECT_EQ(colourAt(main, zoom.z), kTileMainRoad);
        EXPECT_EQ(colourAt(street, zoom.z), zoom.streets);
        EXPECT_EQ(colourAt(alongStreet, zoom.z), zoom.streets);
        EXPECT_EQ(colourAt(townBlockCentre(), zoom.z), kTileTown);
        EXPECT_EQ(colourAt(parkCentre(), zoom.z), zoom.parks);
        EXPECT_EQ(colourAt(outside, zoom.z), kTileBackground);
    }
}

TEST_F(MapTilesTest, StreetsWidenWithTheZoomMainRoadsMost) {
    // A quarter of a block from a crossing, away from the names in the blocks' middles.
    const double lat = grid.rowLat(12) + 0.25 * 0.0045;
    // before starts at 0, so the first zoom's width only has to be non-negative. After that, each
    // zoom's width must be at least the previous one.
    int before = 0;
    for (int z = 13; z <= 19; ++z) {
        const int width = runAcross({lat, grid.columnLng(10)}, z, kTileMainRoad);
        EXPECT_GE(width, before) << "zoom " << z;
        before = width;
    }
    // From zoom 14 to 18 the world grows 16 times, and the main road must widen at least 4 times.
    EXPECT_GE(runAcross({lat, grid.columnLng(10)}, 18, kTileMainRoad),
              4 * runAcross({lat, grid.columnLng(10)}, 14, kTileMainRoad));
    // At the same zoom, the main road must be wider than the ordinary street along column 11.
    EXPECT_GT(runAcross({lat, grid.columnLng(10)}, 16, kTileMainRoad),
              runAcross({lat, grid.columnLng(11)}, 16, kTileStreet));
}

TEST_F(MapTilesTest, NamesStandAlongTheStreetsWhenZoomedIn) {
    // The middles of a stretch of an east-west and of a north-south main road.
    const LatLng eastWest{grid.rowLat(10), (grid.columnLng(9) + grid.columnLng(10)) / 2};
    const LatLng northSouth{(grid.rowLat(9) + grid.rowLat(10)) / 2, grid.columnLng(10)};
    for (int z : {16, 17, 19}) {
        SCOPED_TRACE("zoom " + std::to_string(z));
        EXPECT_TRUE(labelNear(project(eastWest, z), z, 40, 12));
        EXPECT_TRUE(labelNear(project(northSouth, z), z, 12, 40));
    }
    // At zoom 12, even an 81 by 81 box around the road holds no label pixel.
    EXPECT_FALSE(labelNear(project(eastWest, 12), 12, 40, 40)) << "no room for names";
}

TEST_F(MapTilesTest, PathsThatNameNoTileAreNotFound) {
    // Each path breaks one rule: zoom out of range, x or y past 2^z − 1, a negative or non-numeric
    // part, a wrong extension, too few or too many parts, an empty part, a number too big, or a
    // form such as hex, a plus sign or an encoded space.
    const char* const paths[] = {
        "/tiles/20/0/0.png",
        "/tiles/1/2/0.png",
        "/tiles/1/0/2.png",
        "/tiles/-1/0/0.png",
        "/tiles/1/-1/0.png",
        "/tiles/a/0/0.png",
        "/tiles/1/0/0.jpg",
        "/tiles/1/0.png",
        "/tiles/1/0/0/0.png",
        "/tiles/1/0/0.png.png",
        "/tiles/",
        "/tiles/1//0.png",
        "/tiles/99999999999/0/0.png",
        "/tiles/16/34850/99999999999999999999.png",
        "/tiles/1/0x1/0.png",
        "/tiles/1/+1/0.png",
        "/tiles/1/%201/0.png",
        "/tiles",
    };
    for (const char* path : paths) {
        auto answer = service.get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
}

TEST_F(MapTilesTest, ATileComesWithAnETagAndADaysCaching) {
    const WorldPixel van = project({48.1372, 11.5756}, 15);
    const std::string path = tilePath(15, long(van.x / 256), long(van.y / 256));
    auto first = service.get(path);
    ASSERT_TRUE(first);
    const std::string etag = first->get_header_value("ETag");
    EXPECT_EQ(etag.size() >= 3 && etag.front() == '"' && etag.back() == '"', true) << etag;
    // max-age=86400 is one day in seconds.
    EXPECT_EQ(first->get_header_value("Cache-Control"), "max-age=86400");

    httplib::Client client("127.0.0.1", service.ports.http);
    struct Revalidation {
        std::string ifNoneMatch;
        int status;
    };
    // The exact tag, its weak form, a list containing it and * all match and give 304 with an
    // empty body. An unrelated tag, or the tag with its last character cut, gives 200 with the
    // full tile.
    const Revalidation cases[] = {
        {etag, 304}, {"W/" + etag, 304}, {"\"other\", " + etag, 304},
        {"*", 304},  {"\"other\"", 200}, {etag.substr(0, etag.size() - 2) + "\"", 200},
    };
    for (const auto& [ifNoneMatch, status] : cases) {
        auto answer = client.Get(path, {{"If-None-Match", ifNoneMatch}});
        ASSERT_TRUE(answer) << ifNoneMatch;
        EXPECT_EQ(answer->status, status) << ifNoneMatch;
        // Every answer, 304 included, carries the same ETag.
        EXPECT_EQ(answer->get_header_value("ETag"), etag);
        EXPECT_EQ(answer->body.empty(), status == 304) << ifNoneMatch;
        if (status == 200) {
            EXPECT_EQ(answer->body, first->body);
        }
    }
    // The neighbouring tile must get a different ETag, so the tag depends on the tile.
    auto neighbour = service.get(tilePath(15, long(van.x / 256) + 1, long(van.y / 256)));
    ASSERT_TRUE(neighbour);
    EXPECT_NE(neighbour->get_header_value("ETag"), etag);
    // Tile requests are written to the access log too.
    EXPECT_NE(service.accessLog().find("GET " + path + "\n"), std::string::npos)
        << service.accessLog();
}

// A cache of 3 is filled with five tiles along one row, and only three stay. The first tile,
// pushed out, is drawn again as a different handle with identical PNG bytes.
TEST(TileCacheTest, KeepsOnlyTheTilesUsedLast) {
    TileCache cache(grid, 3);
    const WorldPixel centre = project(grid.crossing(10, 10), 16);
    auto id = [&](int dx) {
        return TileId{16, static_cast<int>(centre.x / 256) + dx, static_cast<int>(centre.y / 256)};
    };
    const auto first = cache.tile(id(0));
    for (int dx = 1; dx <= 4; ++dx)
        cache.tile(id(dx));
    EXPECT_EQ(cache.size(), 3u);
    cache.tile({16, 0, 0});  // far from the grid: the one plain tile, never kept
    EXPECT_EQ(cache.size(), 3u);
    const auto again = cache.tile(id(0));
    EXPECT_NE(again, first) << "drawn anew after it left the cache";
    EXPECT_EQ(again->png, first->png);
    // The redrawn tile is now cached, and the same handle comes back.
    EXPECT_EQ(cache.tile(id(0)), again);
}

}  // namespace
}  // namespace demo
