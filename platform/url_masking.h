#pragma once
// Logged URLs, and texts that quote them, never show the password.

#include <string>
#include <string_view>

namespace platform {

// `url` with the value of every "password" query key replaced by a mask.
std::string maskPassword(std::string_view url);

}  // namespace platform
