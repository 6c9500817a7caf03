#pragma once
// The size and use order of a folder of cached tiles, kept within a limit: past it the
// least recently used tiles go first. A tile's file time records its last use, so the order
// survives a restart. Any thread.

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace platform::qt::tiles {

class TileDiskIndex {
  public:
    // The index of `directory` shared by every cache of it alive in this process; the
    // folder is measured at its first use. `limitBytes` replaces the earlier limit.
    static std::shared_ptr<TileDiskIndex> forDirectory(const std::filesystem::path& directory,
                                                       std::uint64_t limitBytes);

    TileDiskIndex(std::filesystem::path directory, std::uint64_t limitBytes);

    // `tile` was read: it becomes the most recently used.
    void used(const std::filesystem::path& tile);
    // `tile` (and its ".meta" file) was written: measured anew and the most recently used;
    // then the least recently used tiles go while the folder is over its limit.
    void stored(const std::filesystem::path& tile);
    // Tiles and their facts, in bytes.
    std::uint64_t bytes();

  private:
    struct Entry {
        std::uint64_t bytes = 0;
        std::list<std::filesystem::path>::iterator use;
    };
    void measureLocked();
    void touchLocked(const std::filesystem::path& tile, std::uint64_t bytes);
    void trimLocked();

    std::mutex mutex_;
    const std::filesystem::path directory_;
    std::uint64_t limit_;
    bool measured_ = false;
    std::uint64_t bytes_ = 0;
    std::map<std::filesystem::path, Entry> entries_;
    std::list<std::filesystem::path> uses_;  // most recent first
};

// The file of a tile's caching facts.
std::filesystem::path metaFileOf(const std::filesystem::path& tile);

}  // namespace platform::qt::tiles
