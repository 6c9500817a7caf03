#pragma once
// Writing a whole buffer to a file descriptor, through short writes and interruptions.

#include <string_view>

namespace platform {

// Writes all of `bytes` to `fd`; false on an error.
bool writeAll(int fd, std::string_view bytes);

}  // namespace platform
