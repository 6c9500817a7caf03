#pragma once
// The access log: one line per HTTP request (with its query) and per stream request.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace demo {

class AccessLog {
  public:
    AccessLog() = default;  // writes nowhere until opened
    // Appends to `path`; returns false when it cannot be opened.
    bool open(const std::filesystem::path& path);
    // Thread-safe; each line is written and flushed whole.
    void write(std::string_view line);

  private:
    std::mutex mutex_;
    std::ofstream out_;
};

}  // namespace demo
