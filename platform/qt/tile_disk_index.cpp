/*
 * Tracks the tiles of one folder in entries_ (each tile's size and its place in uses_) and in
 * bytes_, all under mutex_. The first call of used, stored or bytes walks the folder once. stored
 * then measures the tile again, moves it to the front, and trims from the back, deleting files
 * until bytes_ fits limit_. forDirectory hands out one shared index per folder path.
 */
#include "platform/qt/tile_disk_index.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::qt::tiles {
namespace {

namespace fs = std::filesystem;

std::uint64_t sizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // A missing or unreadable file counts as 0, so a tile without a .meta file counts its own
    // bytes alone.
    return error ? 0 : size;
}

// A tile's bytes and its facts'.
std::uint64_t tileBytes(const fs::path& tile) {
    return sizeOf(tile) + sizeOf(metaFileOf(tile));
}

// Files being written (".part...") and the facts files are no tiles of their own.
bool isTileFile(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.find(".part") == std::string::npos && !name.ends_with(".meta");
}

// The file's time records its last use, from a clock finer than the one the file system
// stamps writes with, so uses in quick succession keep their order after a restart.
void markUsed(const fs::path& tile) {
    std::error_code error;
    fs::last_write_time(tile, fs::file_time_type::clock::now(), error);
}

}  // namespace

fs::path metaFileOf(const fs::path& tile) {
    auto meta = tile;
    meta += ".meta";
    return meta;
}

std::shared_ptr<TileDiskIndex> TileDiskIndex::forDirectory(const fs::path& directory,
                                                           std::uint64_t limitBytes) {
    static std::mutex registryMutex;
    static std::map<fs::path, std::weak_ptr<TileDiskIndex>> registry;
    std::lock_guard lock(registryMutex);
    // operator[] makes an empty slot for a new folder; an expired weak pointer also yields a fresh
    // index, which measures the folder again.
    auto& slot = registry[directory];
    auto index = slot.lock();
    if (!index) {
        index = std::make_shared<TileDiskIndex>(directory, limitBytes);
        slot = index;
    } else {
        std::lock_guard indexLock(index->mutex_);
        // Set under the index's own lock because workers may be trimming against limit_; a smaller
        // limit takes effect at the next store.
        index->limit_ = limitBytes;
    }
    return index;
}

TileDiskIndex::TileDiskIndex(fs::path directory, std::uint64_t limitBytes)
    : directory_(std::move(directory)), limit_(limitBytes) {}

void TileDiskIndex::used(const fs::path& tile) {
    std::lock_guard lock(mutex_);
    measureLocked();
    auto it = entries_.find(tile);
    if (it == entries_.end())
        return;
    uses_.splice(uses_.begin(), uses_, it->second.use);
    markUsed(tile);
}

void TileDiskIndex::stored(const fs::path& tile) {
    std::lock_guard lock(mutex_);
    measureLocked();
    markUsed(tile);
    // If measureLocked has just run, it has already counted the new tile, and touchLocked swaps
    // the old size for the new one instead of adding it twice.
    touchLocked(tile, tileBytes(tile));
    // Trims from the back, so the tile just stored goes last, and only if the folder is still over
    // its limit after every other tile is gone.
    trimLocked();
}

std::uint64_t TileDiskIndex::bytes() {
    std::lock_guard lock(mutex_);
    measureLocked();
    return bytes_;
}

void TileDiskIndex::measureLocked() {
    if (measured_)
        return;
    // Set first so the walk happens once even if it fails partway; an unreadable folder leaves the
    // count at 0.
    measured_ = true;
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(directory_, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || !isTileFile(it->path()))
            continue;
        const auto time = it->last_write_time(fileError);
        if (!fileError)
            found.emplace_back(time, it->path());
    }
    // Oldest first, so each touch pushes a newer tile to the front, and uses_ ends up newest
    // first.
    std::sort(found.begin(), found.end());
    for (const auto& [time, tile] : found)
        touchLocked(tile, tileBytes(tile));
    trimLocked();
}

void TileDiskIndex::touchLocked(const fs::path& tile, std::uint64_t bytes) {
    auto [it, added] = entries_.try_emplace(tile);
    if (added) {
        uses_.push_front(tile);
        it->second.use = uses_.begin();
    } else {
        // A known tile's old size is taken out of bytes_ before the new size is added.
        bytes_ -= it->second.bytes;
        uses_.splice(uses_.begin(), uses_, it->second.use);
    }
    it->second.bytes = bytes;
    bytes_ += bytes;
}

void TileDiskIndex::trimLocked() {
    while (bytes_ > limit_ && !uses_.empty()) {
        // Copied before pop_back, which destroys the list's path.
        const fs::path tile = uses_.back();
        uses_.pop_back();
        auto it = entries_.find(tile);
        bytes_ -= it->second.bytes;
        entries_.erase(it);
        std::error_code error;
        fs::remove(tile, error);
        fs::remove(metaFileOf(tile), error);
    }
}

}  // namespace platform::qt::tiles
