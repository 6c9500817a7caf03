#pragma once
// A log that keeps its lines for tests and may echo them to another log (the log file).

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace platform::headless {

class RecordingLog : public LogSink {
  public:
    void write(std::string_view line) override;

    const std::vector<std::string>& lines() const { return lines_; }
    // Whether some line contains `text`.
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }
    // Also writes each line to `echo` (not owned); nullptr stops the echo.
    void setEcho(LogSink* echo) { echo_ = echo; }

  private:
    std::vector<std::string> lines_;
    LogSink* echo_ = nullptr;
};

}  // namespace platform::headless
