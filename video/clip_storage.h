#pragma once
// The local copies of clips as files in the documents folder: storing a finished download
// under its clip name, keeping the copies within a bound, and what earlier runs left
// behind. Any thread: it reads no environment and logs nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace video {

struct StoreFailure {
    std::string reason;
    bool mayPass = false;  // a full disk; any other refusal is the name's
};

// Renames `download` (in the same folder) to `destination`, replacing a file there.
std::optional<StoreFailure> storeClip(const std::filesystem::path& download,
                                      const std::filesystem::path& destination);

// Deletes the oldest local copies in `documents` (by modification time) until they take at
// most `maxBytes`, never `keep`, the copy just stored. Returns the paths deleted.
std::vector<std::filesystem::path> keepClipsWithin(const std::filesystem::path& documents,
                                                   std::uint64_t maxBytes,
                                                   const std::filesystem::path& keep);

// Removes the half-copied ".<name>.incoming" files an earlier run left in `documents`.
void removeIncomingLeftovers(const std::filesystem::path& documents);

// Whether a file name in the documents folder is a local clip name: every such name
// begins with "_" (a clip in the video folder) or with the clip URL's scheme.
bool isLocalClipName(const std::string& name);

}  // namespace video
