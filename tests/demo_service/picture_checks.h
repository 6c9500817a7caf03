#pragma once
// Helpers the demo service tests share: JPEG header reading and a temporary access log.

#include <turbojpeg.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "tools/demo-service/access_log.h"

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
