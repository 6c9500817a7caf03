#pragma once
// The log of the Qt runtime: each line to standard error and, when given, to a log file
// (platform/log_file.h: the owner's alone, rotated at its limit). Lines may come from worker
// threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/log.h"
#include "platform/log_file.h"

namespace platform::qt {

class StreamLog : public LogSink {
  public:
    // Appends to `file` unless it is empty; throws std::runtime_error when it cannot.
    explicit StreamLog(const std::filesystem::path& file,
                       std::uint64_t fileLimitBytes = LogFile::kDefaultLimitBytes);
    void write(std::string_view line) override;

  private:
    std::mutex mutex_;  // keeps the lines in the same order in both places
    std::unique_ptr<LogFile> file_;
};

}  // namespace platform::qt
