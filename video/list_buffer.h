#pragma once
// The list buffer file: the last successful clip-list answer of a user, kept in the
// documents directory. The main menu's fetch and the videos list screen both write it; the
// list screen reads and removes it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scope.h"

namespace video {

// "video_list_buffer-<user name>.xml". The name is made safe for a file name: "%", "/", a NUL
// and a leading "." become "%25", "%2F", "%00" and "%2E", so no name reaches another folder
// and two names never share a file; any other name stays as typed.
std::string listBufferFileName(std::string_view userName);

// The file of `userName` in the documents directory; empty when the platform has none.
std::filesystem::path listBufferPath(std::string_view userName);

// Writes `text` as the signed-in user's list buffer, atomically, on a worker of `scope`, and
// logs "Buffer filename: %@". Writes land in the order they were asked for; a failed one is
// ignored: the text is kept in memory for the user all the same. Returns the path.
std::filesystem::path saveBuffer(std::string_view text, platform::Scope& scope);

// The signed-in user's latest clip list: the text saveBuffer last kept for them in this run,
// else their list buffer file's.
std::optional<std::string> latestClipList();

// Replaces the file at `path` by one holding `text`: a complete file or no change.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// The file's text when it exists and reads as UTF-8.
std::optional<std::string> loadBuffer(const std::filesystem::path& path);

// Deletes the file and forgets the list kept in memory; false when the file could not be
// removed (a missing file counts as removed).
bool removeBuffer(const std::filesystem::path& path);

}  // namespace video
