/*
 * Both directions read the one table, kEscapes, so what escapeLineBreaks writes,
 * unescapedCharacter reads back: each listed character becomes a backslash and its letter, and
 * each letter maps back to its character.
 */
#include "platform/automation/one_line_text.h"

#include <utility>

namespace platform::automation {
namespace {

// A character and the letter that follows the backslash in its escape.
constexpr std::pair<char, char> kEscapes[] = {{'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

}  // namespace

std::string escapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        char escape = 0;
        for (const auto& [character, letter] : kEscapes)
            if (c == character)
                escape = letter;
        if (escape != 0) {
            out += '\\';
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<char> unescapedCharacter(char escape) {
    for (const auto& [character, letter] : kEscapes)
        if (escape == letter)
            return character;
    return std::nullopt;
}

}  // namespace platform::automation
