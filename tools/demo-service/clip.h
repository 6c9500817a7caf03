#pragma once
// One recorded clip of one camera of a unit.

#include <cstdint>
#include <string>

namespace demo {

struct Clip {
    std::string unit;  // the device's serial number
    int cam = 1;
    std::int64_t timestamp = 0;  // seconds since the epoch
    std::string deviceTitle;
};

// "<unit>_<cam>_<timestamp>.mp4": the app reads the camera and the time from these parts.
inline std::string clipFileName(const Clip& clip) {
    return clip.unit + "_" + std::to_string(clip.cam) + "_" + std::to_string(clip.timestamp) +
           ".mp4";
}

}  // namespace demo
