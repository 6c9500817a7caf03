#pragma once

#include <string>

namespace demo {

// "YYYY-MM-DD HH:MM:SS" in UTC, for `seconds` since the epoch.
std::string utcText(double seconds);

}  // namespace demo
