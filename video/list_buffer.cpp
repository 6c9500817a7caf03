#include "video/list_buffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/environment.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/write_all.h"
#include "service/answer_text.h"
#include "session/session_record.h"

namespace video {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string listBufferFileName(std::string_view userName) {
    std::string safe;
    safe.reserve(userName.size());
    for (std::size_t i = 0; i < userName.size(); ++i) {
        const char c = userName[i];
        if (c == '%' || c == '/' || c == '\0' || (c == '.' && i == 0))
            appendEscaped(safe, static_cast<unsigned char>(c));
        else
            safe += c;
    }
    return platform::format("video_list_buffer-%@.xml", safe);
}

std::filesystem::path listBufferPath(std::string_view userName) {
    const std::filesystem::path& documents = platform::env().documentsDirectory;
    if (documents.empty())
        return {};
    return documents / listBufferFileName(userName);
}

namespace {

// The writes of list buffers in flight: the latest asked for each path. One runs at a time,
// and one overtaken by a newer write or a removal is dropped, so the file ends as the last
// call left it whatever order the workers run in.
struct PendingWrites {
    std::mutex mutex;
    std::map<std::filesystem::path, std::uint64_t> latest;
    std::uint64_t issued = 0;
};
PendingWrites& pendingWrites() {
    static PendingWrites writes;
    return writes;
}

}  // namespace

std::filesystem::path saveBuffer(std::string_view text, platform::Scope& scope) {
    auto* record = SessionRecord::current();
    const std::string userName = record != nullptr ? record->loggedUserName.value_or("") : "";
    const std::filesystem::path path = listBufferPath(userName);
    platform::logf("Buffer filename: %@", path.string());
    auto kept = std::make_shared<const std::string>(text);
    if (record != nullptr) {
        record->clipListUserName = userName;
        record->clipListText = kept;
    }
    if (path.empty())
        return path;
    // A long list is a megabyte, synced to the disk: written off the main thread.
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(pendingWrites().mutex);
        ticket = pendingWrites().latest[path] = ++pendingWrites().issued;
    }
    scope.startWorker([path, kept, ticket](platform::WorkerContext&) {
        std::lock_guard lock(pendingWrites().mutex);
        if (pendingWrites().latest[path] == ticket)
            writeFileAtomically(path, *kept);
    });
    return path;
}

std::optional<std::string> latestClipList() {
    const auto* record = SessionRecord::current();
    if (record == nullptr)
        return std::nullopt;
    const std::string userName = record->loggedUserName.value_or("");
    if (record->clipListText && record->clipListUserName == userName)
        return *record->clipListText;
    return loadBuffer(listBufferPath(userName));
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
    // A temporary file beside the target, renamed over it once complete: readers see the
    // old file or the new one, never a part.
    std::string temporary =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = platform::writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

std::optional<std::string> loadBuffer(const std::filesystem::path& path) {
    if (path.empty())
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(fd);
            if (got < 0)
                return std::nullopt;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (!service::isValidUTF8(text))
        return std::nullopt;
    return text;
}

bool removeBuffer(const std::filesystem::path& path) {
    if (auto* record = SessionRecord::current())
        record->clipListText.reset();
    // Writes still on their way are overtaken: none brings the file back.
    std::lock_guard lock(pendingWrites().mutex);
    pendingWrites().latest[path] = ++pendingWrites().issued;
    std::error_code error;
    std::filesystem::remove(path, error);
    return !error;
}

}  // namespace video
