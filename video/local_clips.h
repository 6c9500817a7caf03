#pragma once
// Where a recorded clip lives on the phone: its local name (the clip URL in lower case,
// the video folder prefix replaced by "_" and every other "/" by "_"), its path in the
// documents directory, and the URL a player opens (the local copy when there is one).
// Main thread only (the documents directory is the environment's).
//
// Only http and https clip URLs have a local name; any other, and a name that would be
// "", "." or "..", has none, so nothing is downloaded to it or played from it.

#include <optional>
#include <string>
#include <string_view>

namespace video {

// The local clip name of `url`, or nothing. Logs "Local filename is %@".
std::optional<std::string> getLocalFileName(const std::optional<std::string>& url);
// The full path of the local copy of `url`, or nothing.
std::optional<std::string> getLocalFilePath(const std::optional<std::string>& url);
// `name` joined to the documents directory (the bare name when there is none). Logs
// "Video full path: %@".
std::string getFullFilePath(const std::string& name);
// Whether a file is there: a directory in the clip's name is no copy of it.
bool isFilePathExists(const std::optional<std::string>& path);
// Whether the phone has a local copy of `url`, without the log lines of the steps above:
// for the screens that ask again at every change of a download.
bool hasLocalCopy(const std::string& url);

// The "file:" URL text of the local copy when it exists, else `url` unchanged.
std::optional<std::string> getShortPath(const std::optional<std::string>& url);
// The same URL, as the player takes it.
std::optional<std::string> getShortURL(const std::optional<std::string>& url);

// The local clip name rule on its own, for any thread: `url` with `videoFolderURL` as the
// video folder. Neither logs nor reads the environment.
std::optional<std::string> localClipName(std::string_view url, std::string_view videoFolderURL);

// Whether `url` is one the app downloads or plays (http or https, any letter case).
bool isHttpURL(std::string_view url);
// Whether `name` can name a file inside its folder: not "", "." or "..", no "/" and no NUL.
bool isSafeClipName(std::string_view name);

}  // namespace video
