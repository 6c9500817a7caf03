#pragma once
// Numbers in answers, read the way the service's texts have always been read: optional
// leading white space, an optional sign, then the leading digits; whatever follows is
// ignored, and a text without leading digits reads as 0.

#include <cstdint>
#include <string_view>

namespace service {

// Saturates at the limits of a signed 32-bit integer.
std::int32_t intValue(std::string_view text);
// Saturates at the limits of a signed 64-bit integer.
std::int64_t integerValue(std::string_view text);
// A decimal number with an optional fraction and exponent; 0 when there is none.
double doubleValue(std::string_view text);

}  // namespace service
