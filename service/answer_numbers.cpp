#include "service/answer_numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace service {

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.substr(i);
}

// The leading integer, saturating at the limits of Int.
template <class Int>
Int leadingInteger(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A magnitude one past the positive range at most, which still fits unsigned.
    constexpr std::uint64_t kLimit = std::uint64_t{std::numeric_limits<Int>::max()} + 1;
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            break;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == kLimit ? std::numeric_limits<Int>::min() : -static_cast<Int>(magnitude);
    return static_cast<Int>(std::min(magnitude, kLimit - 1));
}

}  // namespace

std::int32_t intValue(std::string_view text) {
    return leadingInteger<std::int32_t>(text);
}

std::int64_t integerValue(std::string_view text) {
    return leadingInteger<std::int64_t>(text);
}

double doubleValue(std::string_view text) {
    text = skipSpace(text);
    // Only the number's own characters go to strtod: no hex, no "inf", no "nan".
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    std::size_t digits = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end, ++digits;
    }
    if (digits == 0)
        return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end]))
                ++end;
        }
    }
    // from_chars takes no '+' and ignores the locale, so "1.5" reads the same everywhere.
    std::string_view number = text.substr(0, end);
    bool negative = false;
    if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    // Out of range leaves 0: no position or age is that large.
    std::from_chars(number.data(), number.data() + number.size(), value);
    return negative ? -value : value;
}

}  // namespace service
