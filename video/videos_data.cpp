/*
 * Splits clip URLs and turns list records into rows. plainRows maps records one to one. muxRows
 * reads each clip's camera and timestamp, asks MomentIndex for the latest moment whose key lies
 * within kMuxWindow - 1 seconds on the low 32 bits, and otherwise starts a new moment that adds
 * its own key. rowClips and holdsClip tell which clips a row stands for.
 */
#include "video/videos_data.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/log.h"
#include "service/answer_numbers.h"

namespace video {

namespace {

// The first four "_"-separated pieces of `text` (the fourth up to the next "_"), and how many
// pieces there are up to four.
struct FirstPieces {
    std::array<std::string_view, 4> pieces;
    std::size_t count = 0;
};
// For "h/vid_ftp/77_2_500.mp4" the pieces are "h/vid", "ftp/77", "2" and "500.mp4", count 4; text
// with no "_" is one piece, count 1.
FirstPieces splitAtUnderscores(std::string_view text) {
    FirstPieces split;
    std::size_t start = 0;
    while (split.count < 4) {
        const std::size_t at = text.find('_', start);
        split.pieces[split.count++] =
            text.substr(start, at == std::string_view::npos ? at : at - start);
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return split;
}

// The distance of two timestamps as the low 32 bits of each compare.
std::int64_t windowDistance(std::int64_t a, std::int64_t b) {
    // Subtracting as unsigned and reading the result as signed gives the shorter way round the
    // 32-bit circle: low values 2 and 4294967294 lie 4 apart.
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return std::llabs(static_cast<std::int64_t>(difference));
}

// The moments by the low 32 bits of their timestamps, which is all the window compares, so
// that a clip finds its moment without going through all of them.
class MomentIndex {
  public:
    // A later moment with the same key replaces the earlier one, which keeps the latest, since
    // moment positions only grow.
    void add(std::int64_t timestamp, std::size_t moment) { latest_[low(timestamp)] = moment; }

    // The latest-made moment within the window of `timestamp`.
    std::optional<std::size_t> latestWithin(std::int64_t timestamp) const {
        // A reach of 34 keeps differences below kMuxWindow; for timestamp 100 the keys 66 through
        // 134 are searched.
        constexpr auto kReach = static_cast<std::uint32_t>(kMuxWindow - 1);
        const std::uint32_t from = low(timestamp) - kReach;
        const std::uint32_t to = low(timestamp) + kReach;
        std::optional<std::size_t> found;
        const auto take = [&](auto begin, auto end) {
            for (auto it = begin; it != end; ++it)
                if (!found || it->second > *found)
                    found = it->second;
        };
        // from > to only when the window wraps: for timestamp 10, from is 4294967272 and to is 44,
        // so both ends of the map are searched.
        if (from <= to) {
            take(latest_.lower_bound(from), latest_.upper_bound(to));
        } else {  // the window wraps around the 32-bit range
            take(latest_.lower_bound(from), latest_.end());
            take(latest_.begin(), latest_.upper_bound(to));
        }
        return found;
    }

  private:
    static std::uint32_t low(std::int64_t timestamp) {
        return static_cast<std::uint32_t>(timestamp);
    }
    std::map<std::uint32_t, std::size_t> latest_;  // the latest moment made at each key
};

}  // namespace

std::optional<ClipURLParts> clipURLParts(const std::string& url) {
    const FirstPieces split = splitAtUnderscores(url);
    if (split.count < 4)
        return std::nullopt;
    const std::string_view folder = split.pieces[1];
    const std::string_view stamp = split.pieces[3];
    // With no "/" in the folder piece, rfind gives npos and npos + 1 wraps to 0, so the whole
    // piece is the serial; a stamp without "." is kept whole.
    return ClipURLParts{std::string(folder.substr(folder.rfind('/') + 1)),
                        std::string(split.pieces[2]),
                        std::string(stamp.substr(0, stamp.find('.')))};
}

int muxSlot(std::int64_t cam) {
    return cam == 1 || cam == 2 || cam == 3 ? static_cast<int>(cam) : 0;
}

std::vector<VideosData> plainRows(const XMLResult& result) {
    std::vector<VideosData> rows;
    rows.reserve(result.values.size());
    for (const XMLRecord& record : result.values) {
        VideosData& row = rows.emplace_back();
        row.videoName = record.optional("name");
        row.videoUrl = record.optional("url");
        row.camNo = record.optional("cam");
    }
    return rows;
}

std::vector<VideosData> muxRows(const XMLResult& result) {
    std::vector<VideosData> moments;
    MomentIndex index;
    for (const XMLRecord& record : result.values) {
        std::optional<std::string> url = record.optional("url");
        std::optional<std::string> camText, timeText;
        if (std::optional<ClipURLParts> parts = url ? clipURLParts(*url) : std::nullopt) {
            camText = std::move(parts->cam);
            timeText = std::move(parts->timestamp);
            platform::logf("URL: %@, timestamp is %@.. cam %@", url, timeText, camText);
        } else {
            camText = record.optional("cam");
            timeText = record.optional("timestamp");
        }
        const std::int64_t timestamp = service::integerValue(timeText.value_or(""));
        const std::int64_t cam = service::integerValue(camText.value_or(""));

        VideosData* moment = nullptr;
        // Only first clips are indexed, so a moment's window stays centred on its first clip:
        // clips at 0, 30 and 60 make two moments, because 60 is 60 away from key 0.
        if (const auto latest = index.latestWithin(timestamp)) {
            moment = &moments[*latest];
            platform::logf("nDiff=%d", windowDistance(moment->timestamp, timestamp));
        } else {
            // The index stores the position the new moment is about to take; positions survive the
            // vector growing, whereas the pointer is used only within this iteration.
            index.add(timestamp, moments.size());
            moment = &moments.emplace_back();
            moment->videoName = record.optional("name");
            moment->videoUrl = url;
            moment->camNo = camText;
            moment->timestamp = timestamp;
            moment->cam = cam;
        }
        const int slot = muxSlot(cam);
        std::optional<std::string>& held = moment->mux_cams_urls[static_cast<std::size_t>(slot)];
        if (held)
            platform::logf("cam %ld is already %@... want to set it to %@",
                           slot == 0 ? cam : std::int64_t{slot}, held, url);
        // A second clip for a slot replaces the first, yet total_cams counts both.
        held = std::move(url);
        ++moment->total_cams;
    }
    return moments;
}

std::vector<std::string> rowClips(const VideosData& row) {
    // videoUrl counts only when no slot is filled, so a mux row's first clip is not listed twice.
    std::vector<std::string> clips;
    for (const auto& url : row.mux_cams_urls)
        if (url)
            clips.push_back(*url);
    if (clips.empty() && row.videoUrl)
        clips.push_back(*row.videoUrl);
    return clips;
}

bool holdsClip(const VideosData& row, const std::string& url) {
    const std::vector<std::string> clips = rowClips(row);
    return std::find(clips.begin(), clips.end(), url) != clips.end();
}

}  // namespace video
