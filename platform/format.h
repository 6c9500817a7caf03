#pragma once
// printf-style text building for the app's own message templates ("the response is %@").
// "%@" and "%s" take any argument; integer and floating conversions follow printf.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

using FormatArg = std::variant<std::string, std::int64_t, std::uint64_t, double>;

template <class T>
FormatArg toFormatArg(const T& value);

// A text that may be absent prints as "(null)" when it is.
inline FormatArg toFormatArg(const std::optional<std::string>& value) {
    return value ? *value : std::string("(null)");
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
        return std::string(std::string_view(value));
    }
}

std::string formatArgs(std::string_view tmpl, const std::vector<FormatArg>& args);

template <class... Args>
std::string format(std::string_view tmpl, const Args&... args) {
    return formatArgs(tmpl, {toFormatArg(args)...});
}

}  // namespace platform
