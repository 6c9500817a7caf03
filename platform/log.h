#pragma once
// The platform log: single lines, no levels.

#include <string_view>

#include "platform/format.h"

namespace platform {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line) = 0;
};

void log(std::string_view line);

template <class... Args>
void logf(std::string_view tmpl, const Args&... args) {
    log(format(tmpl, args...));
}

}  // namespace platform
