/*
 * Works on the documents folder with std::filesystem, reporting errors through error codes instead
 * of exceptions. storeClip moves a finished download into place, keepClipsWithin evicts the oldest
 * clip files past a byte bound while sparing one path, and removeIncomingLeftovers deletes hidden
 * ".incoming" files.
 */
#include "video/clip_storage.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace video {
namespace fs = std::filesystem;

std::optional<StoreFailure> storeClip(const fs::path& download, const fs::path& destination) {
    std::error_code error;
    fs::rename(download, destination, error);
    if (!error)
        return std::nullopt;
    // EDQUOT (quota exceeded) counts as a full disk just like ENOSPC. Only these two set the flag
    // that lets the failure be retried later.
    const bool full = error == std::errc::no_space_on_device || error.value() == EDQUOT;
    return StoreFailure{error.message(), full};
}

std::vector<fs::path> keepClipsWithin(const fs::path& documents, std::uint64_t maxBytes,
                                      const fs::path& keep) {
    struct Copy {
        fs::path path;
        fs::file_time_type modified;
        std::uintmax_t size;
    };
    std::vector<Copy> copies;
    std::uintmax_t total = 0;
    std::error_code error;
    // The scan stops at the first iteration error. An unreadable folder gives no copies and
    // deletes nothing.
    for (fs::directory_iterator entry(documents, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        // Only regular files with a local clip name are counted, so other files in the folder
        // never affect the bound or get deleted.
        if (!isLocalClipName(entry->path().filename().string()) || !entry->is_regular_file(ignored))
            continue;
        const auto size = entry->file_size(ignored);
        const auto modified = entry->last_write_time(ignored);
        // A file whose size or time cannot be read is neither counted nor deleted.
        if (ignored)
            continue;
        total += size;
        // The kept copy counts toward the total but is never a candidate. It alone may stay above
        // maxBytes.
        if (entry->path() != keep)
            copies.push_back({entry->path(), modified, size});
    }
    // Oldest first. For example, a 300 MB total with a 200 MB bound and copies A (100 MB, oldest)
    // and B (50 MB) deletes only A.
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.modified < b.modified; });
    std::vector<fs::path> deleted;
    for (const Copy& copy : copies) {
        if (total <= maxBytes)
            break;
        std::error_code failed;
        // A copy that cannot be removed leaves the total unchanged, and the loop tries the next
        // one.
        if (fs::remove(copy.path, failed)) {
            total -= copy.size;
            deleted.push_back(copy.path);
        }
    }
    return deleted;
}

void removeIncomingLeftovers(const fs::path& documents) {
    std::error_code error;
    for (fs::directory_iterator entry(documents, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() > 1 && name.front() == '.' && name.ends_with(".incoming")) {
            std::error_code ignored;
            fs::remove(entry->path(), ignored);
        }
    }
}

bool isLocalClipName(const std::string& name) {
    return name.starts_with('_') || name.starts_with("http:") || name.starts_with("https:");
}

}  // namespace video
