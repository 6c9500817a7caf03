#pragma once
// Splitting a script line into words: blanks separate words, "double quotes" keep blanks
// in a word (inside, \" stands for " and \n, \r, \\ for a line break, a carriage return
// and a backslash, as in dumps; see one_line_text.h), and a word starting with # begins a
// comment that runs to the end of the line. Unquoted words are taken as they are.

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
