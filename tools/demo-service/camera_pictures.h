#pragma once
// The cameras' pictures: JPEG images made with libjpeg-turbo, each camera recognisable
// (its number, the device, a moving element and a clock).

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace demo {

struct PictureSettings {
    int width = 640;
    int height = 480;
    // (device serial, camera 1..4) pairs that never send a picture.
    std::set<std::pair<std::string, int>> silentCameras;
};

class CameraPictures {
  public:
    explicit CameraPictures(PictureSettings settings);
    ~CameraPictures();

    // The JPEG picture of `camera` (1..4) of the device `serial` at `seconds` since the
    // epoch; "" for a silent camera. Some cameras show the same picture, byte for byte, for
    // several frames in a row (a still scene), so the app's repeat logic can be seen.
    std::string picture(const std::string& serial, int camera, double seconds);
    bool isSilent(const std::string& serial, int camera) const;
    const PictureSettings& settings() const { return settings_; }

  private:
    PictureSettings settings_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
