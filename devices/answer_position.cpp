#include "devices/answer_position.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "service/answer_numbers.h"

namespace {

// Whether the text's leading number is one no finite double holds: "nan", "inf", or one
// out of a double's range (service::doubleValue reads these as 0, which would pass as a
// place).
bool namesNonFiniteNumber(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
        text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return true;
    return error == std::errc() && !std::isfinite(value);
}

bool readsAsPlace(const std::optional<std::string>& text) {
    return !text || !namesNonFiniteNumber(*text);
}

}  // namespace

bool isOnEarth(platform::ui::Coordinate2D position) {
    return std::isfinite(position.latitude) && std::isfinite(position.longitude) &&
           std::abs(position.latitude) <= 90 && std::abs(position.longitude) <= 180;
}

platform::ui::Coordinate2D answerPosition(const std::optional<std::string>& latitude,
                                          const std::optional<std::string>& longitude) {
    const platform::ui::Coordinate2D position{service::doubleValue(latitude.value_or("")),
                                              service::doubleValue(longitude.value_or(""))};
    const bool place = readsAsPlace(latitude) && readsAsPlace(longitude) && isOnEarth(position);
    return place ? position : platform::ui::Coordinate2D{};
}
