#include "tools/demo-service/clip_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "tools/demo-service/clip_library.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 64 * 1024;
// clip-slow: a clip comes in this many pieces, one after each pause.
constexpr std::size_t kSlowPieces = 10;
constexpr double kSlowPause = 0.4;
// clip-500-once: the first clip's requests answered 500 before it is served.
constexpr int kFailedAsks = 3;

std::optional<fs::path> fileUnder(const fs::path& folder, const std::string& name) {
    fs::path relative = fs::path(name).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return std::nullopt;
    fs::path file = folder / relative;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

// How often each clip was asked for, and which was asked for first.
class Asks {
  public:
    // Counts a request of `clip`; how many came before it.
    int count(const std::string& clip) {
        std::lock_guard lock(mutex_);
        if (first_.empty())
            first_ = clip;
        return counts_[clip]++;
    }
    bool isFirst(const std::string& clip) {
        std::lock_guard lock(mutex_);
        return clip == first_;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::string first_;
};

// What a client may check a served file by: a strong ETag of its bytes and its
// modification time as an HTTP date.
struct Validators {
    std::string etag;
    std::string lastModified;
};

std::string httpDate(std::time_t time) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

Validators validatorsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a of the bytes
    std::uint64_t size = 0;
    for (std::istreambuf_iterator<char> at(in), end; at != end; ++at, ++size)
        hash = (hash ^ static_cast<unsigned char>(*at)) * 0x100000001b3ULL;
    char etag[48];
    std::snprintf(etag, sizeof etag, "\"%016llx-%llx\"", static_cast<unsigned long long>(hash),
                  static_cast<unsigned long long>(size));
    struct stat status {};
    const std::time_t modified = ::stat(file.c_str(), &status) == 0 ? status.st_mtime : 0;
    return {etag, httpDate(modified)};
}

}  // namespace

void addClipRoutes(httplib::Server& server, const fs::path& folder, Fault fault, StopSignal& stop) {
    auto asks = std::make_shared<Asks>();
    server.Get("/vid_ftp/(.+)", [folder, fault, &stop, asks](const httplib::Request& request,
                                                             httplib::Response& response) {
        const std::string name = request.matches[1];
        // The faults break the recorded clips; the no-signal clip, which the app plays in
        // their place, is served normally.
        const bool recorded = fs::path(name).lexically_normal() != kNoSignalClip;
        if (fault == Fault::ClipSilent && recorded) {
            // Held until the service stops, without a byte of an answer.
            while (!stop.waitFor(3600)) {
            }
            return;
        }
        if (fault == Fault::Clip500 && recorded) {
            response.status = 500;
            response.set_content("Internal Server Error", "text/plain");
            return;
        }
        auto file = fileUnder(folder, name);
        if (!file) {
            response.status = 404;
            return;
        }
        const int earlier = asks->count(file->string());
        if (fault == Fault::Clip500Once && asks->isFirst(file->string()) && earlier < kFailedAsks) {
            response.status = 500;
            response.set_content("Internal Server Error", "text/plain");
            return;
        }
        // ClipCut: every answer's bytes stop half way. ClipChanges: a clip's first answer is
        // cut so, and every later one is of the no-signal clip: the file changed meanwhile.
        bool cut = fault == Fault::ClipCut && recorded;
        if (fault == Fault::ClipChanges && recorded) {
            if (earlier == 0)
                cut = true;
            else if (auto changed = fileUnder(folder, kNoSignalClip))
                file = changed;
        }
        const Validators validators = validatorsOf(*file);
        response.set_header("ETag", validators.etag);
        response.set_header("Last-Modified", validators.lastModified);
        // A range only of the version the client has (If-Range), else the whole file.
        if (const std::string ifRange = request.get_header_value("If-Range");
            !ifRange.empty() && ifRange != validators.etag && ifRange != validators.lastModified) {
            // The server's own request object; the handler is given it read-only.
            const_cast<httplib::Request&>(request).ranges.clear();
        }
        // Whole or from a byte on: a cut download may resume.
        response.set_header("Accept-Ranges", "bytes");
        std::size_t size = fs::file_size(*file);
        // The announced length stays whole; a cut answer's bytes stop half way.
        std::size_t end = cut ? size / 2 : size;
        auto in = std::make_shared<std::ifstream>(*file, std::ios::binary);
        const bool slow = fault == Fault::ClipSlow && recorded;
        const std::size_t piece = slow ? std::max<std::size_t>(1, size / kSlowPieces) : kChunk;
        response.set_content_provider(
            size, "video/mp4",
            [in, end, slow, piece, stop = &stop](std::size_t offset, std::size_t length,
                                                 httplib::DataSink& sink) {
                if (offset >= end || (slow && stop->waitFor(kSlowPause)))
                    return false;
                std::vector<char> bytes(std::min({length, piece, end - offset}));
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return in->gcount() > 0 &&
                       sink.write(bytes.data(), static_cast<std::size_t>(in->gcount()));
            });
    });
}

}  // namespace demo
