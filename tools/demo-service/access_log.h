#pragma once
// The access log: one line per HTTP request (with its query) and per stream request.
// Passwords in queries are masked as the app masks its logged URLs, unless a test asks
// to see them.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace demo {

class AccessLog {
  public:
    enum class Passwords { Masked, Shown };

    AccessLog() = default;  // writes nowhere until opened
    // Appends to `path`; returns false when it cannot be opened.
    bool open(const std::filesystem::path& path, Passwords passwords = Passwords::Masked);
    // Thread-safe; each line is written and flushed whole.
    void write(std::string_view line);

  private:
    std::mutex mutex_;
    std::ofstream out_;
    Passwords passwords_ = Passwords::Masked;
};

}  // namespace demo
