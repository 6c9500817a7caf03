#pragma once

#include <string>
#include <string_view>

namespace service {

// Encodes `value` for a URL query: letters, digits and "-._~" stay; every other byte of
// its UTF-8 form becomes "%" and two upper-case hexadecimal digits.
std::string percentEncodeQueryValue(std::string_view value);

}  // namespace service
