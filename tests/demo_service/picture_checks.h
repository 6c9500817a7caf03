#pragma once
// Helpers the demo service tests share: JPEG header reading, PNG decoding and a temporary
// access log.

#include <png.h>
#include <turbojpeg.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/canvas.h"

namespace demo::testing {

// Width and height of a JPEG picture, or nothing when the bytes are no JPEG.
inline std::optional<std::pair<int, int>> jpegSize(const std::string& bytes) {
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const int rc = tjDecompressHeader3(
        decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colourspace);
    tjDestroy(decoder);
    if (rc != 0)
        return std::nullopt;
    return std::pair{width, height};
}

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // RGB, row after row

    Rgb at(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The picture in PNG bytes, or nothing when libpng cannot read them.
inline std::optional<RgbPicture> decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        return std::nullopt;
    return picture;
}

// An access log in a file of its own, removed afterwards.
class TempAccessLog {
  public:
    TempAccessLog()
        : path_(std::filesystem::temp_directory_path() /
                ("demo-access-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".log")) {
        log_.open(path_);
    }
    ~TempAccessLog() { std::filesystem::remove(path_); }

    AccessLog& log() { return log_; }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    std::filesystem::path path_;
    AccessLog log_;
};

}  // namespace demo::testing
