/*
 * Formats epoch seconds as UTC text, flooring any fraction first, so 59.9 prints as :59.
 */
#include "tools/demo-service/time_text.h"

#include <cmath>
#include <ctime>

namespace demo {

std::string utcText(double seconds) {
    std::time_t time = static_cast<std::time_t>(std::floor(seconds));
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace demo
