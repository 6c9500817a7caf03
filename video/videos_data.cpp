#include "video/videos_data.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"
#include "service/answer_numbers.h"

namespace video {

namespace {

std::vector<std::string> splitAtUnderscores(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find('_'); at != std::string::npos; at = text.find('_', start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The distance of two timestamps as the low 32 bits of each compare.
std::int64_t windowDistance(std::int64_t a, std::int64_t b) {
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return std::llabs(static_cast<std::int64_t>(difference));
}

}  // namespace

std::optional<ClipURLParts> clipURLParts(const std::string& url) {
    const std::vector<std::string> pieces = splitAtUnderscores(url);
    if (pieces.size() < 4)
        return std::nullopt;
    return ClipURLParts{pieces[1].substr(pieces[1].rfind('/') + 1), pieces[2],
                        pieces[3].substr(0, pieces[3].find('.'))};
}

int muxSlot(std::int64_t cam) {
    return cam == 1 || cam == 2 || cam == 3 ? static_cast<int>(cam) : 0;
}

std::vector<VideosData> plainRows(const XMLResult& result) {
    std::vector<VideosData> rows;
    rows.reserve(result.values.size());
    for (const XMLRecord& record : result.values) {
        VideosData row;
        row.videoName = record.optional("name");
        row.videoUrl = record.optional("url");
        row.camNo = record.optional("cam");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<VideosData> muxRows(const XMLResult& result) {
    std::vector<VideosData> moments;
    for (const XMLRecord& record : result.values) {
        const std::optional<std::string> url = record.optional("url");
        std::optional<std::string> camText = record.optional("cam");
        std::optional<std::string> timeText = record.optional("timestamp");
        if (url) {
            if (const std::optional<ClipURLParts> parts = clipURLParts(*url)) {
                camText = parts->cam;
                timeText = parts->timestamp;
                platform::logf("URL: %@, timestamp is %@.. cam %@", url, timeText, camText);
            }
        }
        const std::int64_t timestamp = service::integerValue(timeText.value_or(""));
        const std::int64_t cam = service::integerValue(camText.value_or(""));

        VideosData* moment = nullptr;
        for (auto it = moments.rbegin(); it != moments.rend(); ++it) {
            const std::int64_t distance = windowDistance(it->timestamp, timestamp);
            if (distance < kMuxWindow) {
                platform::logf("nDiff=%d", distance);
                moment = &*it;
                break;
            }
        }
        if (moment == nullptr) {
            VideosData fresh;
            fresh.videoName = record.optional("name");
            fresh.videoUrl = url;
            fresh.camNo = camText;
            fresh.timestamp = timestamp;
            fresh.cam = cam;
            moment = &moments.emplace_back(std::move(fresh));
        }
        const int slot = muxSlot(cam);
        std::optional<std::string>& held = moment->mux_cams_urls[static_cast<std::size_t>(slot)];
        if (held)
            platform::logf("cam %ld is already %@... want to set it to %@",
                           slot == 0 ? cam : std::int64_t{slot}, held, url);
        held = url;
        ++moment->total_cams;
    }
    return moments;
}

std::vector<std::string> rowClips(const VideosData& row) {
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
