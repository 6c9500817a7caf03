/*
 * Stores each written line in order and also passes it to the echo sink while one is set.
 */
#include "platform/headless/recording_log.h"

#include <algorithm>

namespace platform::headless {

void RecordingLog::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_ != nullptr)
        echo_->write(line);
}

bool RecordingLog::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
        // An empty text matches every line.
        return line.find(text) != std::string::npos;
    });
}

}  // namespace platform::headless
