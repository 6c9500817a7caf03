#pragma once
// The cameras' pictures: JPEG images made with libjpeg-turbo, each camera recognisable
// (its number, the device, a moving element and a clock).

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace demo {

struct PictureSettings {
    int width = 640;
    int height = 480;
    // (device serial, camera 1..4) pairs that never send a picture.
    std::set<std::pair<std::string, int>> silentCameras;
    // Each camera's first picture is progressive, with Huffman tables of its own; every later
    // one is abbreviated, without any (the standard tables implied), as some cameras send. A
    // decoder must take each picture on its own bytes, not on the tables it saw before.
    bool firstWithTablesThenWithout = false;
};

// A picture never exceeds this, so the four pictures of a device always fit one frame
// packet (at most 299,999 bytes after the prefix, 200 of them the text block).
inline constexpr std::size_t kMaxPictureBytes = (299'999 - 200) / 4;
// The camera whose scene is still: its picture changes only once every kStillSeconds, and
// is the same, byte for byte, in between.
inline constexpr int kStillCamera = 4;
inline constexpr double kStillSeconds = 2.0;

class CameraPictures {
  public:
    // Throws std::invalid_argument for a side below 16 or above 4096 pixels, or more pixels
    // than 1920x1080: larger pictures would not fit a frame packet.
    explicit CameraPictures(PictureSettings settings);
    ~CameraPictures();
    CameraPictures(const CameraPictures&) = delete;
    CameraPictures& operator=(const CameraPictures&) = delete;

    // Thread-safe. The JPEG picture of `camera` (1..4) of the device `serial` at `seconds`
    // since the epoch; "" for a silent camera. Throws std::out_of_range for another camera.
    std::string picture(const std::string& serial, int camera, double seconds);
    bool isSilent(const std::string& serial, int camera) const;
    const PictureSettings& settings() const { return settings_; }

  private:
    PictureSettings settings_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
