// Map tiles: the Web Mercator arithmetic, the disk cache and its revalidation, and the
// loader's bounds (two loads at once, only the tiles wanted, cancelled when unwanted).

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/environment.h"
#include "platform/qt/map_tiles.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/qt/tile_cache.h"
#include "platform/qt/tile_geometry.h"
#include "platform/qt/tile_loader.h"
#include "tests/qt/event_loop.h"

namespace {

using namespace platform::qt::tiles;
using platform::FetchRequest;
using platform::FetchResult;
using platform::WorkerContext;
using platform::ui::Coordinate2D;
using platform::ui::CoordinateRegion;
using std::chrono::hours;
using std::chrono::seconds;

const std::string kTemplate = "http://127.0.0.1:9/tiles/{z}/{x}/{y}.png";

std::string pngOf(QColor colour) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// --- arithmetic

TEST(QtMapTileMath, WorldPointsAndCoordinatesRoundTrip) {
    const Coordinate2D places[] = {
        {0, 0}, {51.5074, -0.1278}, {-33.8688, 151.2093}, {84.9, 179.9}, {-84.9, -179.9}};
    for (const auto& place : places) {
        const Coordinate2D back = coordinateAt(worldPoint(place));
        EXPECT_NEAR(back.latitude, place.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, place.longitude, 1e-9);
    }
    EXPECT_EQ(worldPoint({0, 0}), QPointF(0.5, 0.5));
}

TEST(QtMapTileMath, TilesOfKnownPlaces) {
    struct Case {
        Coordinate2D at;
        int z;
        TileKey tile;
    };
    const Case cases[] = {
        {{51.5074, -0.1278}, 10, {10, 511, 340}},
        {{-33.8688, 151.2093}, 12, {12, 3768, 2457}},
        {{0, 0}, 0, {0, 0, 0}},
        {{89, 180}, 3, {3, 0, 0}},  // the east edge wraps, the pole is clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileAt(worldPoint(c.at), c.z), c.tile) << c.at.latitude << "," << c.at.longitude;
}

TEST(QtMapTileMath, ARegionFitsWholeAndShowsItsCentre) {
    const QSizeF size(320, 460);
    const CoordinateRegion asked{{48.2, 16.37}, {0.2, 0.2}};
    const Camera camera = fitRegion(asked, size);
    const CoordinateRegion shown = regionOf(camera, size);
    EXPECT_NEAR(shown.center.latitude, asked.center.latitude, 1e-9);
    EXPECT_NEAR(shown.center.longitude, asked.center.longitude, 1e-9);
    // The span fits whole, touching on one side (at 48°N a degree of latitude is the
    // longer on the map, so the height).
    EXPECT_NEAR(shown.span.latitudeDelta, asked.span.latitudeDelta, 1e-6);
    EXPECT_GT(shown.span.longitudeDelta, asked.span.longitudeDelta);
    // What it shows fits back to the same camera.
    EXPECT_NEAR(fitRegion(shown, size).zoom, camera.zoom, 1e-5);
    // The whole world across the phone's width.
    EXPECT_NEAR(fitRegion({{0, 0}, {180, 360}}, size).zoom, std::log2(320.0 / 256), 1e-9);
}

// Whatever a region holds, the camera that fits it lies in the world at a zoom in range.
TEST(QtMapTileMath, AnyRegionFitsACameraInTheWorld) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CoordinateRegion regions[] = {
        {{48.1, 377487179.785749}, {0.2, 0.2}},
        {{91, -180.5}, {0.2, 0.2}},
        {{nan, inf}, {nan, nan}},
        {{-inf, -inf}, {inf, -inf}},
        {{1e308, -1e308}, {1e-308, 1e308}},
        {{0, 0}, {0, 0}},
    };
    const double sizes[][2] = {{320, 524}, {0, 0}, {-5, nan}, {inf, 1e308}, {1e-300, 2}};
    for (const auto& region : regions) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << region.center.latitude << "," << region.center.longitude << " in "
                         << size[0] << "x" << size[1]);
            const WorldCamera camera = fitRegionCamera(region, size[0], size[1]);
            EXPECT_GE(camera.x, 0.0);
            EXPECT_LE(camera.x, 1.0);
            EXPECT_GE(camera.y, 0.0);
            EXPECT_LE(camera.y, 1.0);
            EXPECT_GE(camera.zoom, 0.0);
            EXPECT_LE(camera.zoom, kMaxCameraZoom);
        }
    }
    // A longitude whole turns away shows the same place.
    const WorldCamera turned = fitRegionCamera({{48.1, 11.5 + 360 * 3}, {0.2, 0.2}}, 320, 524);
    const WorldCamera plain = fitRegionCamera({{48.1, 11.5}, {0.2, 0.2}}, 320, 524);
    EXPECT_NEAR(turned.x, plain.x, 1e-12);
    EXPECT_EQ(turned.zoom, plain.zoom);
}

// A tile range holds at most the tiles its size can show, its columns wrap into the world
// and its rows stay in it, whatever the camera and the size.
TEST(QtMapTileMath, TileRangesHoldOnlyWhatTheSizeCanShow) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WorldCamera cameras[] = {
        {0.5, 0.5, 0},
        {0.03, 0.33, 14.4},
        {1048576.0, 0.5, 21},
        {-3e9, 7, 19},
        {nan, nan, nan},
        {inf, -inf, inf},
        {0.999999, 0.0, 100},
        {0.5, 0.5, -50},
        {1e308, 1e308, 1e308},
        {-1e-300, 1, 20.49},
        // Where rounding makes the view's far edge land on a tile's.
        {0.99999983045789931, 0.49999999999999994, 21},
    };
    const double sizes[][2] = {{320, 524}, {1, 1}, {0, 524}, {7680, 4320}, {1e9, 1e9}, {nan, inf}};
    for (const auto& camera : cameras) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << camera.x << "," << camera.y << " z" << camera.zoom
                                            << " in " << size[0] << "x" << size[1]);
            const TileRange range = visibleTileRange(camera, size[0], size[1]);
            ASSERT_GE(range.z, 0);
            ASSERT_LE(range.z, kMaxZoom);
            ASSERT_TRUE(std::isfinite(range.originX) && std::isfinite(range.originY));
            const std::int64_t n = std::int64_t{1} << range.z;
            const double width = std::isnan(size[0]) ? 0 : std::clamp(size[0], 0.0, kMaxViewSide);
            const double height = std::isnan(size[1]) ? 0 : std::clamp(size[1], 0.0, kMaxViewSide);
            const auto most = [&](double side) {
                return static_cast<std::int64_t>(std::ceil(side / range.tile)) + 1;
            };
            if (width == 0 || height == 0) {
                EXPECT_EQ(range.count(), 0);
                continue;
            }
            EXPECT_LE(range.right - range.left + 1, most(width));
            EXPECT_LE(range.bottom - range.top + 1, std::min(n, most(height)));
            EXPECT_GE(range.top, 0);
            EXPECT_LE(range.bottom, n - 1);
            for (std::int64_t column : {range.left, range.right}) {
                EXPECT_GE(range.wrappedColumn(column), 0);
                EXPECT_LT(range.wrappedColumn(column), n);
            }
        }
    }
}

// The whole world across a phone: one tile 320 pixels wide, and the column after it again,
// the world wrapping.
TEST(QtMapTileMath, TheWholeWorldOnAPhone) {
    const WorldCamera camera = fitRegionCamera({{0, 0}, {180, 360}}, 320, 460);
    const TileRange range = visibleTileRange(camera, 320, 460);
    EXPECT_EQ(range.z, 0);
    EXPECT_DOUBLE_EQ(range.tile, 320);
    EXPECT_DOUBLE_EQ(range.originX, 0);
    EXPECT_DOUBLE_EQ(range.originY, 70);
    EXPECT_EQ(range.left, 0);
    EXPECT_EQ(range.right, 1);
    EXPECT_EQ(range.top, 0);
    EXPECT_EQ(range.bottom, 0);
    EXPECT_EQ(range.wrappedColumn(1), 0);
    EXPECT_EQ(range.wrappedColumn(-3), 0);
}

TEST(QtMapTileMath, URLsAndTemplates) {
    EXPECT_EQ(tileURL(kOpenStreetMapTemplate, {5, 17, 11}),
              "https://tile.openstreetmap.org/5/17/11.png");
    const std::pair<std::string, bool> templates[] = {
        {kOpenStreetMapTemplate, true},
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true},
        {"ftp://host/{z}/{x}/{y}.png", false},
        {"file:///tmp/{z}/{x}/{y}.png", false},
        {"https://host/{z}/{x}.png", false},
        {"", false},
    };
    for (const auto& [text, usable] : templates)
        EXPECT_EQ(isUsableTemplate(text), usable) << text;
}

// --- the disk cache

TEST(QtMapTileExpiry, FollowsTheCacheHeaders) {
    const SystemTime now = SystemTime(seconds(1'700'000'000));
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<SystemTime> expires;
    };
    const Case cases[] = {
        {{{"cache-control", "max-age=600"}}, now + seconds(600)},
        {{{"cache-control", "public, max-age=600"}, {"age", "100"}}, now + seconds(500)},
        {{{"cache-control", "no-store"}}, std::nullopt},
        {{{"cache-control", "no-cache"}}, now},
        {{{"expires", "Wed, 15 Nov 2023 00:00:00 GMT"}}, SystemTime(seconds(1'700'006'400))},
        {{{"expires", "0"}}, now},
        {{{"expires", "Wed, 15 Foo 2023 00:00:00 GMT"}}, now},
        {{}, now + hours(24)},
        // Far futures are kept a year at most, and overflow nothing on the way.
        {{{"cache-control", "max-age=9223372036854775807"}}, now + kLongestTileLifetime},
        {{{"cache-control", "max-age=9223372036854775807"}, {"age", "-9223372036854775808"}},
         now + kLongestTileLifetime},
        {{{"cache-control", "max-age=600"}, {"age", "9223372036854775807"}}, now},
        {{{"cache-control", "max-age=-9223372036854775808"}, {"age", "1"}}, now},
        {{{"expires", "Fri, 31 Dec 9999 23:59:59 GMT"}}, now + kLongestTileLifetime},
    };
    for (const auto& c : cases) {
        FetchResult answer;
        answer.statusCode = 200;
        answer.headers = c.headers;
        EXPECT_EQ(expiryOf(answer, now), c.expires)
            << (c.headers.empty() ? "" : c.headers[0].second);
    }
}

// Answers tile requests as told, recording each request.
class ScriptedFetcher : public platform::BlockingFetcher {
  public:
    FetchResult fetch(WorkerContext&, const FetchRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    std::optional<std::string> header(std::size_t request, const std::string& name) const {
        for (const auto& [key, value] : requests.at(request).headers)
            if (key == name)
                return value;
        return std::nullopt;
    }
    FetchResult answer;
    std::vector<FetchRequest> requests;
};

// A job's context for calling a body directly on the test's thread.
class DirectJob : public WorkerContext {
  public:
    bool isCancelled() const override { return false; }
    bool pause(double) override { return true; }
    void post(std::function<void()> result) override { result(); }
    platform::WakeUp onCancel(std::function<void()>) override { return {}; }
};

class QtMapTileCache : public ::testing::Test {
  protected:
    LoadedTile load(SystemTime at) {
        DirectJob job;
        return loadTile(job, &fetcher, request, at);
    }
    static FetchResult answer(int status, std::string body,
                              std::vector<std::pair<std::string, std::string>> headers) {
        FetchResult result;
        result.statusCode = status;
        result.body = std::move(body);
        result.headers = std::move(headers);
        return result;
    }

    QTemporaryDir directory;
    TileDiskCache disk{directory.path().toStdString(), kTemplate};
    TileRequest request{
        {3, 4, 5}, tileURL(kTemplate, {3, 4, 5}), "Wendle/1.0 (tracker client)", disk};
    ScriptedFetcher fetcher;
    const SystemTime now = SystemTime(seconds(1'700'000'000));
};

TEST_F(QtMapTileCache, AFreshTileComesFromDiskWithoutAFetch) {
    fetcher.answer =
        answer(200, pngOf(Qt::red), {{"cache-control", "max-age=3600"}, {"etag", "\"a\""}});
    EXPECT_EQ(load(now).image.pixelColor(10, 10), QColor(Qt::red));
    ASSERT_EQ(fetcher.requests.size(), 1u);
    EXPECT_EQ(fetcher.header(0, "User-Agent"), "Wendle/1.0 (tracker client)");
    EXPECT_EQ(fetcher.requests[0].url, "http://127.0.0.1:9/tiles/3/4/5.png");
    EXPECT_EQ(fetcher.requests[0].maxBodyBytes, kMostTileBytes);
    EXPECT_TRUE(std::filesystem::exists(disk.directory() / "3" / "4" / "5.png"));

    const LoadedTile again = load(now + seconds(3599));
    EXPECT_FALSE(again.fetched);
    EXPECT_EQ(again.image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(fetcher.requests.size(), 1u);
}

TEST_F(QtMapTileCache, AStaleTileIsRevalidatedAndA304KeepsItFreshAgain) {
    fetcher.answer = answer(200, pngOf(Qt::red),
                            {{"cache-control", "max-age=60"},
                             {"etag", "\"v1\""},
                             {"last-modified", "Tue, 14 Nov 2023 22:00:00 GMT"}});
    load(now);
    fetcher.answer = answer(304, "", {{"cache-control", "max-age=600"}});
    const LoadedTile revalidated = load(now + seconds(61));
    EXPECT_TRUE(revalidated.fetched);
    EXPECT_EQ(revalidated.image.pixelColor(10, 10), QColor(Qt::red));
    ASSERT_EQ(fetcher.requests.size(), 2u);
    EXPECT_EQ(fetcher.header(1, "If-None-Match"), "\"v1\"");
    EXPECT_EQ(fetcher.header(1, "If-Modified-Since"), "Tue, 14 Nov 2023 22:00:00 GMT");

    // Fresh for the new max-age from the 304, and still revalidated by the same tag.
    EXPECT_FALSE(load(now + seconds(61 + 599)).fetched);
    fetcher.answer = answer(200, pngOf(Qt::blue), {{"cache-control", "max-age=600"}});
    EXPECT_EQ(load(now + seconds(61 + 601)).image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(fetcher.header(2, "If-None-Match"), "\"v1\"");
    // The new picture replaced the old on disk.
    EXPECT_EQ(load(now + seconds(61 + 602)).image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(fetcher.requests.size(), 3u);
}

TEST_F(QtMapTileCache, FailuresKeepTheOldPictureAndStoreNothingUnfit) {
    struct Case {
        const char* what;
        FetchResult answer;
    };
    fetcher.answer = answer(200, pngOf(Qt::green), {{"cache-control", "max-age=60"}});
    load(now);
    FetchResult refused;
    refused.error = platform::URLError{-1004, "refused"};
    const Case failures[] = {
        {"refused", refused},
        {"server error", answer(500, "busy", {})},
        {"not a picture", answer(200, "<html>", {{"cache-control", "max-age=600"}})},
    };
    for (const auto& failure : failures) {
        fetcher.answer = failure.answer;
        EXPECT_EQ(load(now + seconds(120)).image.pixelColor(1, 1), QColor(Qt::green))
            << failure.what;
    }
    // A no-store answer is shown but never kept.
    request.key = {3, 0, 0};
    fetcher.answer = answer(200, pngOf(Qt::red), {{"cache-control", "no-store"}});
    EXPECT_FALSE(load(now).image.isNull());
    EXPECT_FALSE(disk.read({3, 0, 0}).has_value());
}

// A far expiry written to disk by an older version reads back without overflowing.
TEST_F(QtMapTileCache, AFarExpiryOnDiskReadsAsFresh) {
    disk.write({3, 4, 5}, {pngOf(Qt::red), now, "", ""});
    std::ofstream(disk.directory() / "3" / "4" / "5.png.meta") << "expires 99999999999999999\n";
    const auto tile = disk.read({3, 4, 5});
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isFresh(now + kLongestTileLifetime * 100));
    EXPECT_FALSE(load(now).fetched);
}

// The disk cache's limit: tiles of 1000 bytes and a few of facts, three of them fit.
class QtMapTileDiskLimit : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kLimit = 3 * 1100;
    const SystemTime now = SystemTime(seconds(1'700'000'000));

    TileDiskCache cache(std::uint64_t limit = kLimit) {
        return TileDiskCache(directory.path().toStdString(), kTemplate, limit);
    }
    static void store(const TileDiskCache& disk, int x) {
        disk.write({5, x, 0}, {std::string(1000, static_cast<char>('a' + x)),
                               SystemTime(seconds(1'700'000'000)), "", ""});
    }
    // Which of tiles 0..7 are on disk.
    std::set<int> kept(const TileDiskCache& disk) const {
        std::set<int> found;
        for (int x = 0; x < 8; ++x)
            if (std::filesystem::exists(disk.directory() / "5" / std::to_string(x) / "0.png"))
                found.insert(x);
        return found;
    }

    QTemporaryDir directory;
};

TEST_F(QtMapTileDiskLimit, TheLeastRecentlyUsedTilesGoFirst) {
    const TileDiskCache disk = cache();
    for (int x : {0, 1, 2})
        store(disk, x);
    EXPECT_EQ(kept(disk), (std::set<int>{0, 1, 2}));
    ASSERT_TRUE(disk.read({5, 0, 0}));  // 0 used after 1 and 2
    store(disk, 3);
    EXPECT_EQ(kept(disk), (std::set<int>{0, 2, 3}));
    ASSERT_TRUE(disk.read({5, 2, 0}));
    store(disk, 4);
    EXPECT_EQ(kept(disk), (std::set<int>{2, 3, 4}));
    EXPECT_FALSE(std::filesystem::exists(disk.directory() / "5" / "0" / "0.png.meta"))
        << "a tile's facts go with it";
    // Rewriting a tile is a use, and does not count it twice.
    store(disk, 2);
    store(disk, 5);
    EXPECT_EQ(kept(disk), (std::set<int>{2, 4, 5}));
}

TEST_F(QtMapTileDiskLimit, TheLimitAndTheOrderOfUseHoldAcrossARestart) {
    {
        const TileDiskCache disk = cache(100 * kLimit);
        for (int x : {0, 1, 2, 3, 4})
            store(disk, x);
        ASSERT_TRUE(disk.read({5, 1, 0}));
        ASSERT_TRUE(disk.read({5, 0, 0}));
    }
    // Started again with a smaller limit: measured at its first use, the tiles used last
    // are the ones that stay.
    const TileDiskCache disk = cache(2 * 1100);
    ASSERT_TRUE(disk.read({5, 1, 0}));
    EXPECT_EQ(kept(disk), (std::set<int>{0, 1}));
    store(disk, 6);
    EXPECT_EQ(kept(disk), (std::set<int>{1, 6}));
    // Leftovers of a write cut short are not tiles.
    std::ofstream(disk.directory() / "5" / "6" / "0.png.part1-2") << std::string(5000, 'x');
    store(disk, 7);
    EXPECT_EQ(kept(disk), (std::set<int>{6, 7}));
}

TEST(QtMapTileMemory, TheLeastRecentlyUsedTileGoesFirst) {
    TileMemoryCache memory(2);
    QImage tile(1, 1, QImage::Format_RGB32);
    memory.insert({1, 0, 0}, tile);
    memory.insert({1, 1, 0}, tile);
    memory.find({1, 0, 0});
    memory.insert({1, 0, 1}, tile);
    EXPECT_NE(memory.peek({1, 0, 0}), nullptr);
    EXPECT_EQ(memory.peek({1, 1, 0}), nullptr);
    EXPECT_NE(memory.peek({1, 0, 1}), nullptr);
    EXPECT_EQ(memory.size(), 2u);
}

// --- the loader on the thread pool

// Holds every fetch until the test lets it through or the job is cancelled; counts how
// many are in at once.
class GatedFetcher : public platform::BlockingFetcher {
  public:
    FetchResult fetch(WorkerContext& job, const FetchRequest& request) override {
        // Registered before the lock is taken and ended after it is let go: the wake-up runs
        // under the job's lock and takes ours, so ours never waits on the job's.
        platform::WakeUp wake = job.onCancel([this] {
            std::lock_guard inner(mutex_);
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        started_.push_back(request.url);
        most_ = std::max(most_, ++inside_);
        changed_.wait(lock, [&] { return job.isCancelled() || open_.contains(request.url); });
        --inside_;
        FetchResult result;
        if (job.isCancelled()) {
            cancelled_.push_back(request.url);
            result.error = platform::URLError{-999, "cancelled"};
            return result;
        }
        result.statusCode = 200;
        result.body = png_;
        return result;
    }
    void open(const std::string& url) {
        std::lock_guard lock(mutex_);
        open_.insert(url);
        changed_.notify_all();
    }
    std::vector<std::string> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<std::string> cancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    int most() {
        std::lock_guard lock(mutex_);
        return most_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> open_;
    std::vector<std::string> started_;
    std::vector<std::string> cancelled_;
    int inside_ = 0;
    int most_ = 0;
    const std::string png_ = pngOf(Qt::yellow);
};

class QtMapTileLoader : public ::testing::Test {
  protected:
    QtMapTileLoader() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        platform::setEnvironment(&environment);
    }
    ~QtMapTileLoader() override {
        loader.reset();
        workers.reset();
        platform::setEnvironment(nullptr);
    }
    static std::string url(const TileKey& key) { return tileURL(kTemplate, key); }

    platform::qt::QtRunLoop loop;
    std::unique_ptr<platform::qt::ThreadPoolWorkers> workers =
        std::make_unique<platform::qt::ThreadPoolWorkers>(loop);
    platform::Environment environment;
    GatedFetcher fetcher;
    std::shared_ptr<TileMemoryCache> memory = std::make_shared<TileMemoryCache>();
    std::unique_ptr<TileLoader> loader = std::make_unique<TileLoader>(
        TileSource{kTemplate, "test", {}, "Wendle/1.0 (tracker client)"}, memory, &fetcher);
};

TEST_F(QtMapTileLoader, LoadsTwoAtOnceInTheOrderWantedAndOnlyThoseWanted) {
    const std::vector<TileKey> shown = {{4, 8, 5}, {4, 7, 5}, {4, 8, 6}, {4, 9, 5}};
    std::vector<TileKey> loaded;
    loader->onLoaded = [&](const TileKey& key) { loaded.push_back(key); };
    loader->want(shown);
    ASSERT_TRUE(qt_testing::runUntil([&] { return fetcher.started().size() == 2; }));
    qt_testing::runFor(0.05);
    // The first two wanted, in either order: they run on threads of their own.
    auto first = fetcher.started();
    std::sort(first.begin(), first.end());
    auto expected = std::vector<std::string>{url(shown[0]), url(shown[1])};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(first, expected);

    for (const auto& key : shown)
        fetcher.open(url(key));
    ASSERT_TRUE(qt_testing::runUntil([&] { return loaded.size() == shown.size(); }));
    EXPECT_EQ(fetcher.most(), 2);
    EXPECT_EQ(fetcher.started().size(), shown.size());
    for (const auto& key : shown)
        EXPECT_NE(memory->peek(key), nullptr);
    // Tiles in memory are not asked for again.
    loader->want(shown);
    EXPECT_EQ(loader->loading(), 0u);
}

TEST_F(QtMapTileLoader, TilesNoLongerWantedStopLoading) {
    loader->want({{4, 1, 1}, {4, 2, 2}, {4, 3, 3}});
    ASSERT_TRUE(qt_testing::runUntil([&] { return fetcher.started().size() == 2; }));
    // The map moved on: the first stays, the second and the waiting third go.
    loader->want({{4, 1, 1}, {4, 9, 9}});
    ASSERT_TRUE(qt_testing::runUntil([&] { return fetcher.cancelled().size() == 1; }));
    EXPECT_EQ(fetcher.cancelled()[0], url({4, 2, 2}));
    ASSERT_TRUE(qt_testing::runUntil([&] { return fetcher.started().size() == 3; }));
    EXPECT_EQ(fetcher.started()[2], url({4, 9, 9}));

    // The loader's end cancels what still loads, and nothing arrives afterwards.
    loader.reset();
    ASSERT_TRUE(qt_testing::runUntil([&] { return fetcher.cancelled().size() == 3; }));
    qt_testing::runFor(0.05);
    EXPECT_EQ(memory->size(), 0u);
}

}  // namespace
