/*
 * Walks the line once, index by index: unquoted runs up to the next blank become words as they
 * stand, and a quoted run is decoded up to its closing quote with the escapes of one_line_text.
 * The first error found is returned instead of the words.
 */
#include "platform/automation/command_line.h"

#include "platform/automation/one_line_text.h"

namespace platform::automation {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::variant<std::vector<std::string>, SplitError> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // A # only starts a comment at the start of a word; inside an unquoted word such as a#b it
        // is kept, because the loop below takes everything up to a blank.
        if (line[i] == '#')
            break;
        std::string word;
        if (line[i] != '"') {
            while (i < line.size() && !isBlank(line[i]))
                word += line[i++];
            words.push_back(std::move(word));
            continue;
        }
        const std::size_t opening = i++;
        for (;;) {
            if (i >= line.size())
                return SplitError{"unterminated quote at column " + std::to_string(opening + 1)};
            const char c = line[i++];
            if (c == '"')
                break;
            // A backslash as the line's last character is kept, and the next pass then reports the
            // unterminated quote.
            if (c != '\\' || i >= line.size()) {
                word += c;
            } else if (line[i] == '"') {
                word += line[i++];
            } else if (auto escaped = unescapedCharacter(line[i])) {
                word += *escaped;
                ++i;
            } else {
                word += c;  // no escape: the backslash stands for itself
            }
        }
        // A quote must be followed by a blank or the line's end: "ab"c fails, giving the column of
        // c counted from 1.
        if (i < line.size() && !isBlank(line[i]))
            return SplitError{"text right after a closing quote at column " +
                              std::to_string(i + 1)};
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace platform::automation
