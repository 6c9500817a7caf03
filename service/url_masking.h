#pragma once
// Logged URLs never show the password.

#include <string>
#include <string_view>

namespace service {

// `url` with the value of every "password" query key replaced by a mask.
std::string maskPassword(std::string_view url);

// Logs `tmpl` (one "%@") filled with `url`, the password masked.
void logRequestURL(std::string_view tmpl, std::string_view url);

}  // namespace service
