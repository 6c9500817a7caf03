#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

// An answer body as text: valid UTF-8 (plain ASCII included) reads as itself; any other
// body reads as the empty text, in which no status word is found.
std::string decodeAnswer(std::string_view body);

bool isValidUTF8(std::string_view bytes);

// The number of characters of UTF-8 `text` (its bytes other than continuation bytes).
std::size_t characterCount(std::string_view text);

}  // namespace service
