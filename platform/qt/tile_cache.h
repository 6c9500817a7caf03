#pragma once
// Where map tiles are kept: on disk as fetched, with when they stop being fresh and what
// to revalidate them with, and in memory as decoded images. Loading one tile (a worker's
// body) reads the disk first, fetches only what is missing or stale, and stores what
// comes back.

#include <QImage>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/blocking_fetch.h"
#include "platform/qt/map_tiles.h"

namespace platform::qt::tiles {

using SystemTime = std::chrono::system_clock::time_point;

// A tile's file as kept on disk, with its caching facts.
struct CachedTile {
    std::string bytes;
    SystemTime expires{};
    std::string etag;
    std::string lastModified;
    bool isFresh(SystemTime now) const { return now < expires; }
};

// A tile is kept a year at most, whatever its headers say.
inline constexpr std::chrono::seconds kLongestTileLifetime{365 * 24 * 3600};
// The disk cache's size unless told otherwise (--tile-cache-mb).
inline constexpr std::uint64_t kDefaultTileCacheBytes = 256ull * 1024 * 1024;
// The largest tile fetched; map tiles take tens of kilobytes.
inline constexpr std::size_t kMostTileBytes = 2 * 1024 * 1024;

// How long an answer may be kept: from Cache-Control's max-age (less Age), else Expires,
// else a day; never past kLongestTileLifetime from now. Nothing when the answer must not
// be stored (no-store).
std::optional<SystemTime> expiryOf(const FetchResult& answer, SystemTime now);

class TileDiskIndex;

// Tiles of one template under <root>/<hash of the template>/<z>/<x>/<y><extension>, each
// with a small ".meta" file beside it. Any thread: each write lands whole (a temporary
// file renamed), so readers see the old tile or the new one.
//
// The folder holds at most `limitBytes` (tiles and their facts): a write past it removes
// the least recently used tiles first. A tile's file time is its last use, so the order
// survives a restart; the folder is measured at the first read or write after no cache of
// it was alive in this process. Copies share that measure.
class TileDiskCache {
  public:
    TileDiskCache(std::filesystem::path root, const std::string& urlTemplate,
                  std::uint64_t limitBytes = kDefaultTileCacheBytes);
    const std::filesystem::path& directory() const { return directory_; }

    // A tile read is a use.
    std::optional<CachedTile> read(const TileKey& key) const;
    void write(const TileKey& key, const CachedTile& tile) const;
    // A revalidated tile: only its caching facts change.
    void writeMeta(const TileKey& key, const CachedTile& tile) const;

  private:
    std::filesystem::path fileOf(const TileKey& key) const;
    static void writeMetaFile(const std::filesystem::path& file, const CachedTile& tile);

    std::filesystem::path directory_;
    std::string extension_;
    std::shared_ptr<TileDiskIndex> index_;
};

// What a worker needs to load one tile.
struct TileRequest {
    TileKey key;
    std::string url;
    std::string userAgent;
    std::optional<TileDiskCache> disk;  // none: no disk cache
};

struct LoadedTile {
    QImage image;          // null when nothing usable came
    bool fetched = false;  // whether the network was asked
};

// A worker's body: the tile from disk while fresh, else fetched (revalidated when the disk
// copy has an ETag or Last-Modified) and stored; a stale copy still serves when the
// fetch fails. Decoded to a premultiplied ARGB image.
LoadedTile loadTile(WorkerContext& job, BlockingFetcher* fetcher, const TileRequest& request,
                    SystemTime now);

// Decoded tiles, the least recently used dropped past `capacity`. Main thread.
class TileMemoryCache {
  public:
    explicit TileMemoryCache(std::size_t capacity = 256) : capacity_(capacity) {}
    // The tile, marked as just used; nullptr when absent.
    const QImage* find(const TileKey& key);
    // The tile without marking it used, for looking around while painting.
    const QImage* peek(const TileKey& key) const;
    void insert(const TileKey& key, QImage image);
    std::size_t size() const { return entries_.size(); }

    // The cache shared by the maps of a template in this process.
    static std::shared_ptr<TileMemoryCache> forTemplate(const std::string& urlTemplate);

  private:
    struct Entry {
        QImage image;
        std::list<TileKey>::iterator use;
    };
    std::size_t capacity_;
    std::map<TileKey, Entry> entries_;
    std::list<TileKey> uses_;  // most recent first
};

}  // namespace platform::qt::tiles
