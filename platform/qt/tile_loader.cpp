/*
 * Keeps one process-wide tile source and, for each loader, turns the tiles a map shows into at
 * most kMaxLoads worker loads at a time. want() records which tiles are still missing from memory,
 * forgets failures whose wait has passed, cancels running loads no longer wanted and starts more.
 * Each load posts back through the scope to finished(), which stores the image or marks the
 * failure and then starts the next load. wanted_ keeps the caller's order, so the first missing
 * tiles load first.
 */
#include "platform/qt/tile_loader.h"

#include <algorithm>

#include "platform/environment.h"

namespace platform::qt::tiles {
namespace {

// A function-local static, built on the first call and shared by tileSource() and setTileSource().
TileSource& currentSource() {
    static TileSource source;
    return source;
}

}  // namespace

const TileSource& tileSource() {
    return currentSource();
}

void setTileSource(TileSource source) {
    currentSource() = std::move(source);
}

TileLoader::TileLoader(TileSource source, std::shared_ptr<TileMemoryCache> memory,
                       BlockingFetcher* fetcher)
    : source_(std::move(source)),
      memory_(std::move(memory)),
      fetcher_(fetcher != nullptr ? fetcher : env().fetcher) {
    // The disk cache exists only when both a directory and a positive byte limit are given.
    if (!source_.cacheDirectory.empty() && source_.cacheLimitBytes > 0)
        disk_.emplace(source_.cacheDirectory, source_.urlTemplate, source_.cacheLimitBytes);
}

TileLoader::~TileLoader() = default;

void TileLoader::want(const std::vector<TileKey>& tiles) {
    wanted_.clear();
    // source_ is fixed at construction, so with an empty template no load ever starts and running_
    // stays empty.
    if (source_.urlTemplate.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    // Failures whose retry time has passed are forgotten, so those tiles can be wanted again
    // below.
    std::erase_if(failed_, [&](const auto& entry) { return entry.second <= now; });
    for (const TileKey& key : tiles)
        if (memory_->peek(key) == nullptr && !failed_.contains(key))
            wanted_.push_back(key);
    // Loads of tiles no longer wanted are cancelled and dropped from running_, which frees their
    // slots before startMore() runs.
    for (auto it = running_.begin(); it != running_.end();) {
        if (std::find(wanted_.begin(), wanted_.end(), it->first) == wanted_.end()) {
            scope_.cancelWorker(it->second);
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    startMore();
}

void TileLoader::startMore() {
    for (const TileKey& key : wanted_) {
        // The wanted_ order is the priority: once kMaxLoads are running, later tiles wait for a
        // finished load.
        if (running_.size() >= kMaxLoads)
            return;
        if (running_.contains(key))
            continue;
        TileRequest request{key, tileURL(source_.urlTemplate, key), source_.userAgent, disk_};
        // The body works on its own copies; the result comes back only while this loader
        // (its scope) lives and still wants the tile.
        running_[key] = scope_.startWorker(
            [this, request = std::move(request), fetcher = fetcher_](WorkerContext& job) {
                auto loaded = loadTile(job, fetcher, request, std::chrono::system_clock::now());
                job.post([this, key = request.key, image = std::move(loaded.image)]() mutable {
                    finished(key, std::move(image));
                });
            });
    }
}

// Removing the key from wanted_ lets isLoading() turn false once every wanted tile has arrived or
// failed.
void TileLoader::finished(const TileKey& key, QImage image) {
    running_.erase(key);
    std::erase(wanted_, key);
    const bool ok = !image.isNull();
    if (ok)
        memory_->insert(key, std::move(image));
    else
        failed_[key] = std::chrono::steady_clock::now() + kRetryAfter;
    // The next load starts before onLoaded runs, so a slot does not sit idle while the caller
    // repaints.
    startMore();
    if (ok && onLoaded)
        onLoaded(key);
}

}  // namespace platform::qt::tiles
