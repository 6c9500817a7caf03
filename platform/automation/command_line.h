#pragma once
// Splitting a script line into words: blanks separate words, "double quotes" keep blanks
// in a word (\" and \\ inside stand for " and \), and a word starting with # begins a
// comment that runs to the end of the line.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::automation {

struct SplitError {
    std::string message;
};

std::variant<std::vector<std::string>, SplitError> splitCommandLine(std::string_view line);

}  // namespace platform::automation
