#pragma once

#include <string>
#include <string_view>

namespace service {

// An answer body as text: valid UTF-8 (plain ASCII included) reads as itself; any other
// body reads as the empty text, in which no status word is found.
std::string decodeAnswer(std::string_view body);

bool isValidUTF8(std::string_view bytes);

}  // namespace service
