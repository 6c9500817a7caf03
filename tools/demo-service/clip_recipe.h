#pragma once
// How the clips are made: one ffmpeg run draws every picture asked for, each camera in its
// own colour with its number, the unit, a running clock and a moving mark.

#include <filesystem>
#include <string>
#include <vector>

namespace demo {

struct ClipPicture {
    std::string unit;
    int cam = 0;  // 1..4; 0 is the no-signal picture
    std::filesystem::path output;
};

// The ffmpeg command line. Without `labelled` the pictures are plain colours, for an
// ffmpeg that cannot draw text.
std::vector<std::string> ffmpegArguments(const std::vector<ClipPicture>& pictures, bool labelled);

}  // namespace demo
