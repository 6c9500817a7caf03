#include "video/local_clips.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/log.h"
#include "service/service_settings.h"

namespace video {
namespace {

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty())
        return;
    // The search resumes after the inserted text, so a replacement is never rescanned. An empty
    // `what` is refused above because it would match at the same position endlessly.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// `name` in the documents directory (the bare name when there is none).
std::string documentsPath(const std::string& name) {
    const std::filesystem::path& documents = platform::env().documentsDirectory;
    return documents.empty() ? name : (documents / name).string();
}

// A path as a file URL's path: bytes a URL path may not hold are percent-encoded.
std::string fileURLPath(std::string_view path) {
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : path) {
        if (std::isalnum(c) != 0 || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

}  // namespace

bool isHttpURL(std::string_view url) {
    const std::string lower = lowercased(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

bool isSafeClipName(std::string_view name) {
    // The two-byte view makes find_first_of look for NUL as well as '/'; a plain "/\0" literal
    // would end at the NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<std::string> localClipName(std::string_view url, std::string_view videoFolderURL) {
    if (!isHttpURL(url))
        return std::nullopt;
    std::string name = lowercased(url);
    replaceAll(name, lowercased(videoFolderURL), "_");
    std::replace(name.begin(), name.end(), '/', '_');
    if (!isSafeClipName(name))
        return std::nullopt;
    return name;
}

std::optional<std::string> getLocalFileName(const std::optional<std::string>& url) {
    if (!url)
        return std::nullopt;
    auto name = localClipName(*url, service::videoFolderURL());
    if (name)
        platform::logf("Local filename is %@", *name);
    return name;
}

std::optional<std::string> getLocalFilePath(const std::optional<std::string>& url) {
    const auto name = getLocalFileName(url);
    if (!name)
        return std::nullopt;
    return getFullFilePath(*name);
}

std::string getFullFilePath(const std::string& name) {
    const std::string path = documentsPath(name);
    platform::logf("Video full path: %@", path);
    return path;
}

bool isFilePathExists(const std::optional<std::string>& path) {
    std::error_code ignored;
    // With an error_code, is_regular_file reports false instead of throwing for a missing or
    // unreadable path. An empty optional is false as well.
    return path && std::filesystem::is_regular_file(*path, ignored);
}

bool hasLocalCopy(const std::string& url) {
    const auto name = localClipName(url, service::videoFolderURL());
    if (!name)
        return false;
    return isFilePathExists(documentsPath(*name));
}

std::optional<std::string> getShortPath(const std::optional<std::string>& url) {
    const auto path = getLocalFilePath(url);
    if (!isFilePathExists(path))
        return url;
    const std::filesystem::path& documents = platform::env().documentsDirectory;
    const std::filesystem::path name = std::filesystem::path(*path).filename();
    const std::filesystem::path local =
        documents.empty() ? std::filesystem::absolute(name) : documents / name;
    return "file://" + fileURLPath(local.string());
}

std::optional<std::string> getShortURL(const std::optional<std::string>& url) {
    return getShortPath(url);
}

}  // namespace video
