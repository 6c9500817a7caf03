/*
 * Matches an alert to a recorded moment of its device. utcSeconds parses the alert's fixed-width
 * timestamp into epoch seconds, checking every position and range. alertMoment keeps only the
 * clip-list records whose URL serial equals the alert's serial and groups them with
 * video::muxRows. Of those moments it picks the one closest to the alert's time within
 * kAlertMomentWindow.
 */
#include "alerts/alert_moment.h"

#include <chrono>
#include <cstdlib>

#include "service/xml_parser.h"

namespace {

// The number of `count` digits at `at`; none when one of them is no digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    // No bounds check here: utcSeconds calls it only after confirming the text is 19 characters
    // long.
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> utcSeconds(std::string_view text) {
    // The separators sit at positions 4, 7, 10, 13 and 16, and digits fill every other position.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2),
               second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 59)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // year_month_day::ok rejects days past the month's end, such as 2026-02-30, and months 00 or
    // 13; hours, minutes and seconds were range-checked above.
    if (!date.ok())
        return std::nullopt;
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    // Example: "1970-01-02 00:01:05" is 1 day, 1 minute and 5 seconds, so 86400 + 60 + 5 = 86465.
    return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::optional<video::VideosData> alertMoment(const Alert& alert, std::string_view clipList) {
    const std::optional<std::int64_t> alertTime = utcSeconds(alert.updateTimeStamp.value_or(""));
    // An empty or missing serial would match no clip, so it returns none before any parsing.
    if (!alertTime || alert.deviceSerial.value_or("").empty())
        return std::nullopt;
    // Only the device's clips: another unit's clip of the same moment takes no slot.
    XMLResult listed = XMLParser().parseXML(clipList, "video");
    XMLResult deviceClips;
    for (XMLRecord& record : listed.values) {
        const auto parts = video::clipURLParts(record["url"]);
        if (parts && parts->serial == *alert.deviceSerial)
            deviceClips.values.push_back(std::move(record));
    }
    std::optional<video::VideosData> nearest;
    for (video::VideosData& moment : video::muxRows(deviceClips)) {
        const std::int64_t distance = std::llabs(moment.timestamp - *alertTime);
        // A moment exactly 120 s away still counts. On a tie the first moment muxRows yields
        // stays, since only a strictly smaller distance replaces it.
        if (distance <= kAlertMomentWindow &&
            (!nearest || distance < std::llabs(nearest->timestamp - *alertTime)))
            nearest = std::move(moment);
    }
    return nearest;
}
