/*
 * Writes each line to standard error, flushed at once, then to the log file when there is one.
 */
#include "platform/qt/stream_log.h"

#include <cstdio>

namespace platform::qt {

StreamLog::StreamLog(const std::filesystem::path& file, std::uint64_t fileLimitBytes) {
    // An empty path leaves file_ null, so lines go to standard error alone.
    if (!file.empty())
        file_ = std::make_unique<LogFile>(file, fileLimitBytes);
}

void StreamLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (file_)
        file_->write(line);
}

}  // namespace platform::qt
