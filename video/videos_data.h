#pragma once
// The rows of the videos list: one clip each in the plain list, one recorded moment of up to
// four cameras each in the mux list.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/xml_parser.h"

namespace video {

struct VideosData {
    std::optional<std::string> videoName;
    std::optional<std::string> videoUrl;
    std::optional<std::string> camNo;
    // Mux list only: the clip of each camera slot, the first clip's camera and timestamp, and
    // how many clips went into the moment (replaced ones too).
    std::array<std::optional<std::string>, 4> mux_cams_urls;
    std::int64_t cam = 0;
    std::int64_t timestamp = 0;
    std::int64_t total_cams = 0;
};

// Clips whose timestamps differ by less than this many seconds belong to one moment.
inline constexpr std::int64_t kMuxWindow = 35;

// One row per "video" record, in answer order.
std::vector<VideosData> plainRows(const XMLResult& result);

// What a clip URL ("<service base>vid_ftp/<serial>_<cam>_<timestamp>.mp4") tells, split at
// every "_" (the folder's own included): from at least four pieces, the unit's serial (the
// second piece after its last "/"), the camera (third) and the timestamp (fourth, up to its
// first "."); nothing from fewer.
struct ClipURLParts {
    std::string serial;
    std::string cam;
    std::string timestamp;
};
std::optional<ClipURLParts> clipURLParts(const std::string& url);

// The records grouped into moments. A clip URL that clipURLParts reads names its camera and
// timestamp; otherwise the "cam" and "timestamp" elements do. A clip joins the latest-made
// moment within the window of its timestamp, else starts a new one; it takes the slot of its
// camera (1, 2, 3; any other number slot 0), replacing a clip already there.
std::vector<VideosData> muxRows(const XMLResult& result);

// The slot of camera number `cam`.
int muxSlot(std::int64_t cam);

// The clips a row stands for: its filled slots in the mux list, else (the plain list) its URL.
std::vector<std::string> rowClips(const VideosData& row);
// Whether `url` is one of them.
bool holdsClip(const VideosData& row, const std::string& url);

}  // namespace video
