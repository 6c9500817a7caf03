#include "tools/demo-service/access_log.h"

namespace demo {

bool AccessLog::open(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    out_.open(path, std::ios::app);
    return out_.is_open();
}

void AccessLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open())
        return;
    out_ << line << '\n';
    out_.flush();
}

}  // namespace demo
