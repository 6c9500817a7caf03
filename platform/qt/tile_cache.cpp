/*
 * Implements the tile caches and the loader that joins them. loadTile reads a TileDiskCache entry,
 * whose bytes and facts (expires, etag, last-modified) sit in two files, each written whole
 * through a renamed temporary. It serves the entry while fresh; otherwise it fetches with
 * conditional headers, derives an expiry with expiryOf, and writes back either the new tile or
 * only its facts. Each disk read or write reports to the shared TileDiskIndex. TileMemoryCache is
 * a separate least-recently-used map of decoded images, shared per template.
 */
#include "platform/qt/tile_cache.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/qt/tile_disk_index.h"

namespace platform::qt::tiles {
namespace {

constexpr auto kDefaultLifetime = std::chrono::hours(24);

// A time of `seconds` since the epoch, within what the clock can hold (about ±292 years
// in nanoseconds), so no far date from a header or a file overflows it.
SystemTime timeFromEpochSeconds(long long seconds) {
    constexpr long long kFarthest = 1LL << 33;  // the year 2242
    return SystemTime(std::chrono::seconds(std::clamp(seconds, -kFarthest, kFarthest)));
}

std::string lowered(std::string text) {
    // Goes through unsigned char because std::tolower on a negative char is undefined; lowering
    // lets directive names match whatever case the server used.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The number after "name=" in a Cache-Control value, when present.
std::optional<long long> directiveSeconds(const std::string& cacheControl,
                                          const std::string& name) {
    std::size_t at = 0;
    while ((at = cacheControl.find(name, at)) != std::string::npos) {
        // A match counts only at the start of the value or after a comma or space, so
        // "s-maxage=60" is not read as max-age; "max-age=3600, public" gives 3600, because stoll
        // stops at the comma.
        const bool starts = at == 0 || cacheControl[at - 1] == ',' || cacheControl[at - 1] == ' ';
        at += name.size();
        if (!starts || at >= cacheControl.size() || cacheControl[at] != '=')
            continue;
        try {
            // An unparsable number ends the search with nothing instead of trying later matches.
            return std::stoll(cacheControl.substr(at + 1));
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool hasDirective(const std::string& cacheControl, const std::string& name) {
    std::stringstream parts(cacheControl);
    // Splits on commas and trims the spaces, so "public, no-cache" matches no-cache but
    // "no-cache=set-cookie" does not.
    for (std::string part; std::getline(parts, part, ',');) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (part == name)
            return true;
    }
    return false;
}

// An HTTP date in its one current form, "Wed, 15 Nov 2023 08:12:31 GMT".
std::optional<SystemTime> httpDate(const std::string& text) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    std::tm when{};
    char month[4] = {};
    // sscanf must fill all six fields; the weekday is read and ignored.
    if (std::sscanf(text.c_str(), "%*3s, %2d %3s %4d %2d:%2d:%2d GMT", &when.tm_mday, month,
                    &when.tm_year, &when.tm_hour, &when.tm_min, &when.tm_sec) != 6)
        return std::nullopt;
    const auto at = months.find(month);
    // The at % 3 test rejects matches that straddle two names, such as "anF"; "Nov" is at 30,
    // which gives month 10.
    if (at == std::string::npos || at % 3 != 0)
        return std::nullopt;
    when.tm_mon = static_cast<int>(at / 3);
    when.tm_year -= 1900;
    // timegm reads the fields as UTC, as the GMT suffix requires; the result is then clamped like
    // any other far date.
    return timeFromEpochSeconds(timegm(&when));
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The file name ending the template's path after {y} (".png"), else ".tile".
std::string extensionOf(const std::string& urlTemplate) {
    const auto y = urlTemplate.rfind("{y}");
    std::string rest = y == std::string::npos ? "" : urlTemplate.substr(y + 3);
    rest = rest.substr(0, rest.find_first_of("?#/"));
    const bool plain = rest.size() >= 2 && rest.size() <= 6 && rest[0] == '.' &&
                       std::all_of(rest.begin() + 1, rest.end(),
                                   [](unsigned char c) { return std::isalnum(c) != 0; });
    return plain ? rest : ".tile";
}

bool writeWhole(const std::filesystem::path& file, const std::string& bytes) {
    // A name of this writer's own: other threads and processes may write the same tile.
    static std::atomic<unsigned> written{0};
    auto temporary = file;
    temporary += ".part" + std::to_string(getpid()) + "-" + std::to_string(written++);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    std::error_code error;
    // On failure the temporary is removed, so no .part file is left behind.
    std::filesystem::rename(temporary, file, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

QImage decode(const std::string& bytes) {
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                    static_cast<int>(bytes.size()));
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<SystemTime> expiryOf(const FetchResult& answer, SystemTime now) {
    const std::string cacheControl = lowered(answer.header("cache-control").value_or(""));
    // no-store wins even when max-age is present; no-cache keeps the tile but makes it stale at
    // once, so the next load revalidates it.
    if (hasDirective(cacheControl, "no-store"))
        return std::nullopt;
    if (hasDirective(cacheControl, "no-cache"))
        return now;
    const long long longest = kLongestTileLifetime.count();
    if (auto maxAge = directiveSeconds(cacheControl, "max-age")) {
        long long age = 0;
        if (auto ageHeader = answer.header("age")) {
            try {
                // An unreadable Age counts as 0.
                age = std::stoll(*ageHeader);
            } catch (...) {
            }
        }
        // Both clamped first, so no header overflows the difference.
        const long long kept = std::clamp(*maxAge, 0LL, longest) - std::clamp(age, 0LL, longest);
        // max-age=3600 with Age: 100 keeps the tile 3500 s; max-age=10 with Age: 50 gives -40,
        // which is raised to 0, so the tile is stale at once.
        return now + std::chrono::seconds(std::max(0LL, kept));
    }
    if (auto expires = answer.header("expires")) {
        // An unreadable date means already expired.
        return std::min(httpDate(*expires).value_or(now), now + kLongestTileLifetime);
    }
    return now + kDefaultLifetime;
}

TileDiskCache::TileDiskCache(std::filesystem::path root, const std::string& urlTemplate,
                             std::uint64_t limitBytes)
    : extension_(extensionOf(urlTemplate)) {
    // Sixteen hex digits of the template's hash plus the terminating null, so each template gets a
    // folder of its own.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a(urlTemplate)));
    directory_ = std::move(root) / hash;
    index_ = TileDiskIndex::forDirectory(directory_, limitBytes);
}

std::filesystem::path TileDiskCache::fileOf(const TileKey& key) const {
    // z 3, x 5, y 2 with ".png" gives <directory>/3/5/2.png.
    return directory_ / std::to_string(key.z) / std::to_string(key.x) /
           (std::to_string(key.y) + extension_);
}

std::optional<CachedTile> TileDiskCache::read(const TileKey& key) const {
    const auto file = fileOf(key);
    auto bytes = readWhole(file);
    if (!bytes)
        return std::nullopt;
    // Only a successful read counts as a use; a missing tile leaves the index untouched.
    index_->used(file);
    CachedTile tile;
    tile.bytes = std::move(*bytes);
    // Without its facts a tile counts as stale, with nothing to revalidate it by.
    std::ifstream in(metaFileOf(file));
    // Each line is "name value"; unknown names are skipped, and a bad expires number leaves the
    // epoch default.
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (name == "expires") {
            try {
                tile.expires = timeFromEpochSeconds(std::stoll(value));
            } catch (...) {
            }
        } else if (name == "etag") {
            tile.etag = value;
        } else if (name == "last-modified") {
            tile.lastModified = value;
        }
    }
    return tile;
}

void TileDiskCache::write(const TileKey& key, const CachedTile& tile) const {
    const auto file = fileOf(key);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // If creating the folder or writing the bytes fails, no facts are written and nothing is
    // recorded.
    if (error || !writeWhole(file, tile.bytes))
        return;
    // The facts are written after the bytes, so until then a reader may pair the new bytes with
    // the old facts.
    writeMetaFile(file, tile);
    index_->stored(file);
}

void TileDiskCache::writeMeta(const TileKey& key, const CachedTile& tile) const {
    const auto file = fileOf(key);
    writeMetaFile(file, tile);
    index_->stored(file);
}

void TileDiskCache::writeMetaFile(const std::filesystem::path& file, const CachedTile& tile) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(tile.expires.time_since_epoch());
    std::string text = "expires " + std::to_string(seconds.count()) + "\n";
    // Header values are one line; anything else would break the file.
    auto line = [](const std::string& value) {
        return value.find_first_of("\r\n") == std::string::npos ? value : std::string();
    };
    if (!tile.etag.empty())
        text += "etag " + line(tile.etag) + "\n";
    if (!tile.lastModified.empty())
        text += "last-modified " + line(tile.lastModified) + "\n";
    writeWhole(metaFileOf(file), text);
}

LoadedTile loadTile(WorkerContext& job, BlockingFetcher* fetcher, const TileRequest& request,
                    SystemTime now) {
    LoadedTile loaded;
    std::optional<CachedTile> cached;
    if (request.disk)
        cached = request.disk->read(request.key);
    if (cached && cached->isFresh(now)) {
        loaded.image = decode(cached->bytes);
        if (!loaded.image.isNull())
            return loaded;
        cached.reset();  // a damaged file: fetched anew
    }
    // With no fetcher, or with a cancelled job, a stale copy still serves and fetched stays false.
    if (fetcher == nullptr || job.isCancelled()) {
        if (cached)
            loaded.image = decode(cached->bytes);
        return loaded;
    }
    FetchRequest fetch{request.url, 30.0, {{"User-Agent", request.userAgent}}, kMostTileBytes};
    // The cached validators become conditional headers, so the server may answer 304 without a
    // body.
    if (cached && !cached->etag.empty())
        fetch.headers.emplace_back("If-None-Match", cached->etag);
    if (cached && !cached->lastModified.empty())
        fetch.headers.emplace_back("If-Modified-Since", cached->lastModified);
    // Set before the fetch, so a cancelled or failed fetch still reports that the network was
    // asked.
    loaded.fetched = true;
    const FetchResult answer = fetcher->fetch(job, fetch);
    if (job.isCancelled())
        return loaded;
    const auto expires = expiryOf(answer, now);
    if (!answer.error && answer.statusCode == 304 && cached) {
        // A 304 keeps the cached bytes and refreshes only their facts; under no-store the bytes
        // become stale at once instead of being dropped, and a new ETag or Last-Modified replaces
        // the old one.
        cached->expires = expires.value_or(now);
        cached->etag = answer.header("etag").value_or(cached->etag);
        cached->lastModified = answer.header("last-modified").value_or(cached->lastModified);
        if (request.disk)
            request.disk->writeMeta(request.key, *cached);
        loaded.image = decode(cached->bytes);
        return loaded;
    }
    if (answer.ok()) {
        loaded.image = decode(answer.body);
        // Only bytes that decode are stored, and never under no-store, where expires is empty.
        if (!loaded.image.isNull() && expires && request.disk) {
            request.disk->write(request.key,
                                {answer.body, *expires, answer.header("etag").value_or(""),
                                 answer.header("last-modified").value_or("")});
        }
        if (!loaded.image.isNull())
            return loaded;
    }
    // Better an old picture than none.
    if (cached)
        loaded.image = decode(cached->bytes);
    return loaded;
}

const QImage* TileMemoryCache::find(const TileKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    // splice moves the key's node to the front without invalidating the iterator held in its
    // Entry.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return &it->second.image;
}

const QImage* TileMemoryCache::peek(const TileKey& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.image;
}

void TileMemoryCache::insert(const TileKey& key, QImage image) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Replacing an image keeps the entry's node and only moves it to the front, so the size is
        // unchanged.
        it->second.image = std::move(image);
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return;
    }
    uses_.push_front(key);
    entries_.emplace(key, Entry{std::move(image), uses_.begin()});
    while (entries_.size() > capacity_) {
        entries_.erase(uses_.back());
        uses_.pop_back();
    }
}

std::shared_ptr<TileMemoryCache> TileMemoryCache::forTemplate(const std::string& urlTemplate) {
    // Weak pointers: a template's cache lives only while some map holds it, and once the last one
    // lets go, the next call starts an empty cache.
    static std::map<std::string, std::weak_ptr<TileMemoryCache>> shared;
    auto& slot = shared[urlTemplate];
    auto cache = slot.lock();
    if (!cache) {
        cache = std::make_shared<TileMemoryCache>();
        slot = cache;
    }
    return cache;
}

}  // namespace platform::qt::tiles
