#include "tools/demo-service/access_log.h"

#include "platform/url_masking.h"

namespace demo {

bool AccessLog::open(const std::filesystem::path& path, Passwords passwords) {
    std::lock_guard lock(mutex_);
    passwords_ = passwords;
    out_.open(path, std::ios::app);
    return out_.is_open();
}

void AccessLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open())
        return;
    if (passwords_ == Passwords::Shown) {
        out_ << line << '\n';
    } else {
        out_ << platform::maskPassword(line) << '\n';
    }
    out_.flush();
}

}  // namespace demo
