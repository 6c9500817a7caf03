#pragma once
// Logged URLs never show the password.

#include <string_view>

namespace service {

// Logs `tmpl` (one "%@") filled with `url`, the password masked (platform::maskPassword).
void logRequestURL(std::string_view tmpl, std::string_view url);

}  // namespace service
