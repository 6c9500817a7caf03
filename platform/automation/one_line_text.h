#pragma once
// Values in dumps and scripts stay on one line: a line break is written as \n, a carriage
// return as \r and a backslash as \\. Quoted script words take the same escapes.

#include <optional>
#include <string>
#include <string_view>

namespace platform::automation {

std::string escapeLineBreaks(std::string_view text);

// The character that `escape`, written after a backslash, stands for; nullopt when it is
// no escape of ours.
std::optional<char> unescapedCharacter(char escape);

}  // namespace platform::automation
