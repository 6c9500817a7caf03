#include "platform/qt/stream_log.h"

#include <stdexcept>

namespace platform::qt {
namespace {

void writeLine(std::FILE* to, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

}  // namespace

StreamLog::StreamLog(const std::filesystem::path& file) {
    if (file.empty())
        return;
    file_.reset(std::fopen(file.c_str(), "a"));
    if (!file_)
        throw std::runtime_error("cannot write the log file " + file.string());
}

void StreamLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    writeLine(stderr, line);
    if (file_)
        writeLine(file_.get(), line);
}

}  // namespace platform::qt
