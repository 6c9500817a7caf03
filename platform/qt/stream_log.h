#pragma once
// The log of the Qt runtime: each line to standard error and, when given, to a log file.
// Lines may come from worker threads.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/log.h"

namespace platform::qt {

class StreamLog : public LogSink {
  public:
    // Appends to `file` unless it is empty; throws std::runtime_error when it cannot.
    explicit StreamLog(const std::filesystem::path& file);
    void write(std::string_view line) override;

  private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::mutex mutex_;
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace platform::qt
