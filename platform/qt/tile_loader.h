#pragma once
// Loads the map tiles a map shows, on workers of its own scope: at most two at once,
// nearest the middle first, only those wanted now. A tile no longer wanted stops loading;
// everything stops when the loader goes.

#include <QImage>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/map_tiles.h"
#include "platform/qt/tile_cache.h"
#include "platform/scope.h"

namespace platform::qt::tiles {

inline const std::string kOpenStreetMapTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline const std::string kOpenStreetMapAttribution = "© OpenStreetMap contributors";

// Where a process's maps take their tiles from.
struct TileSource {
    std::string urlTemplate;               // empty: maps show no tiles
    std::string attribution;               // drawn on the map while it shows tiles
    std::filesystem::path cacheDirectory;  // empty: no disk cache
    std::string userAgent = "Tracker/1.0 (tracker client)";
    std::uint64_t cacheLimitBytes = kDefaultTileCacheBytes;  // 0: no disk cache
};

// Main thread. The Qt runtime sets it from its options; without one maps show no tiles.
const TileSource& tileSource();
void setTileSource(TileSource source);

class TileLoader {
  public:
    static constexpr std::size_t kMaxLoads = 2;
    // After a failed load, the tile is asked for again no sooner than this.
    static constexpr std::chrono::seconds kRetryAfter{30};

    // `fetcher`: nullptr takes the environment's.
    TileLoader(TileSource source, std::shared_ptr<TileMemoryCache> memory,
               BlockingFetcher* fetcher = nullptr);
    ~TileLoader();
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    const TileSource& source() const { return source_; }
    TileMemoryCache& memory() { return *memory_; }

    // The tiles shown now, most wanted first. Those not in memory are loaded; loads of
    // tiles not in the list are cancelled.
    void want(const std::vector<TileKey>& tiles);
    std::size_t loading() const { return running_.size(); }
    // Tiles wanted now are still on their way (failed ones do not count).
    bool isLoading() const { return !wanted_.empty(); }

    // A tile arrived in memory.
    std::function<void(const TileKey&)> onLoaded;

  private:
    void startMore();
    void finished(const TileKey& key, QImage image);

    TileSource source_;
    std::shared_ptr<TileMemoryCache> memory_;
    std::optional<TileDiskCache> disk_;  // shared by every load, so they share its measure
    BlockingFetcher* fetcher_;
    std::vector<TileKey> wanted_;
    std::map<TileKey, WorkerId> running_;
    std::map<TileKey, std::chrono::steady_clock::time_point> failed_;
    Scope scope_;  // last: its jobs end before the rest goes
};

}  // namespace platform::qt::tiles
