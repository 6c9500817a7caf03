/*
 * Checks that an answer body is well-formed UTF-8, passes the body on as text only when it is, and
 * counts characters by skipping continuation bytes.
 */
#include "service/answer_text.h"

namespace service {

bool isValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t min;
        char32_t code;
        // The lead byte gives the sequence length and its payload bits. For example, 0xC3 0xA9 is
        // two bytes: the code starts at 0x03, and (0x03 << 6) | 0x29 gives 0xE9, which passes the
        // 0x80 minimum.
        if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // A sequence that the end of the body cuts short makes the whole body invalid.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string decodeAnswer(std::string_view body) {
    return isValidUTF8(body) ? std::string(body) : std::string();
}

// Only ASCII and lead bytes are counted, so "é" written as 0xC3 0xA9 counts once, and the empty
// text counts zero.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace service
