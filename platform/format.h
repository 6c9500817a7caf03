#pragma once
// printf-style text building for the app's own message templates ("the response is %@").
// "%@" and "%s" take any argument; integer and floating conversions follow printf.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform {

// A text argument is viewed, not copied: it lives until the format call returns, and an
// answer logged whole can be a megabyte.
using FormatArg = std::variant<std::string_view, std::int64_t, std::uint64_t, double>;

template <class T>
FormatArg toFormatArg(const T& value);

// A text that may be absent prints as "(null)" when it is.
inline FormatArg toFormatArg(const std::optional<std::string>& value) {
    return value ? std::string_view(*value) : std::string_view("(null)");
}

template <class T>
FormatArg toFormatArg(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::int64_t{value ? 1 : 0};
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return std::int64_t{value};
    } else if constexpr (std::is_integral_v<T>) {
        return std::uint64_t{value};
    } else if constexpr (std::is_floating_point_v<T>) {
        return double{value};
    } else {
        return std::string_view(value);
    }
}

std::string formatArgs(std::string_view tmpl, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view tmpl, const Args&... args) {
    // On the stack: a list's handling logs a line or two for each of thousands of records.
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(tmpl, {});
    } else {
        const FormatArg list[] = {toFormatArg(args)...};
        return formatArgs(tmpl, list);
    }
}

}  // namespace platform
