/*
 * Fetches a driving route and turns it into map coordinates. calculateRoutesFrom builds the URL
 * with directionsURL and fetches it with a timeout and a body cap. routeOfAnswer reads the body as
 * text, cuts out the point string with pointStringOf and decodes it with decodePolyLine. The
 * decoder reads each point as a latitude delta and then a longitude delta, five bits per
 * character, and adds them to running sums. No state is kept between calls; the overload without a
 * fetcher only looks up the installed one.
 */
#include "devices/route_lookup.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/environment.h"
#include "service/answer_text.h"

using platform::ui::Coordinate2D;

namespace {

constexpr double kRouteTimeoutSeconds = 20.0;
// 7 characters carry 35 bits, more than any coordinate needs; a longer value is garbage.
constexpr int kMostChunksPerValue = 7;

// Compacts in place with a trailing write index. After a backslash is copied, the one following it
// is skipped, so pairs collapse from the left: three backslashes become two.
void collapseDoubledBackslashes(std::string& text) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        text[out++] = text[in];
        if (text[in] == '\\' && in + 1 < text.size() && text[in + 1] == '\\')
            ++in;
    }
    text.resize(out);
}

// One sign-folded value from `text` at `index`; nothing when the text ends inside it or it
// runs past kMostChunksPerValue characters.
std::optional<std::int64_t> readValue(std::string_view text, std::size_t& index) {
    std::int64_t result = 0;
    for (int chunk = 0; chunk < kMostChunksPerValue; ++chunk) {
        if (index >= text.size())
            return std::nullopt;
        // A character's code minus 63 gives its low five data bits, placed at 5 × chunk, and a
        // result of 31 or less ends the value. A byte below 63 makes b negative, which also ends
        // the value.
        const std::int64_t b = static_cast<unsigned char>(text[index++]) - 63;
        result |= (b & 31) << (5 * chunk);
        // The lowest bit is the sign. For example, '@' (64) gives b = 1 and the value -1, while
        // 'A' (65) gives b = 2 and the value 1.
        if (b <= 31)
            return (result >> 1) ^ -(result & 1);
    }
    // Seven characters that all continue give no value.
    return std::nullopt;
}

// Scales units of 0.00001 degree to degrees, rounds the result to float precision and widens it
// back; 100000 becomes 1.0.
double throughFloat(std::int64_t e5) {
    return static_cast<float>(static_cast<double>(e5) * 0.00001);
}

// Adds as unsigned, so an overflowing sum wraps around instead of being undefined signed overflow.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

void appendFixed6(std::string& out, double value) {
    char buffer[400];  // the longest double in fixed notation has 309 digits before the point
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void appendPair(std::string& out, Coordinate2D point) {
    appendFixed6(out, point.latitude);
    out += ',';
    appendFixed6(out, point.longitude);
}

}  // namespace

std::vector<Coordinate2D> decodePolyLine(std::string& encoded) {
    collapseDoubledBackslashes(encoded);
    // Taken after the collapse, since the view reads the shortened string.
    const std::string_view text = encoded;
    std::vector<Coordinate2D> points;
    std::size_t index = 0;
    std::int64_t lat = 0;
    std::int64_t lng = 0;
    // Both deltas must be complete before a point is added, so a half point at the end is dropped.
    // For example, "AA" gives the point (0.00001, 0.00001), and a following "@@" brings it back to
    // (0, 0).
    while (index < text.size()) {
        const auto dlat = readValue(text, index);
        if (!dlat)
            break;
        const auto dlng = readValue(text, index);
        if (!dlng)
            break;
        lat = wrappingAdd(lat, *dlat);
        lng = wrappingAdd(lng, *dlng);
        points.push_back({throughFloat(lat), throughFloat(lng)});
    }
    return points;
}

std::string directionsURL(const std::string& directionsBaseURL, Coordinate2D from,
                          Coordinate2D to) {
    std::string url = directionsBaseURL + "maps?output=dragdir&saddr=";
    appendPair(url, from);
    url += "&daddr=";
    appendPair(url, to);
    return url;
}

std::optional<std::string> pointStringOf(std::string_view answer) {
    // Same as the first match of points:"([^"]*)": past the first opening, a missing
    // closing quote is missing for every later opening too.
    constexpr std::string_view kOpening = "points:\"";
    const std::size_t opening = answer.find(kOpening);
    if (opening == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = opening + kOpening.size();
    // The closing quote is searched for only after the first opening.
    const std::size_t end = answer.find('"', begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    // Adjacent quotes give an empty string, which decodes to no points.
    return std::string(answer.substr(begin, end - begin));
}

std::vector<Coordinate2D> calculateRoutesFrom(platform::WorkerContext& job,
                                              platform::BlockingFetcher& fetcher,
                                              const std::string& directionsBaseURL,
                                              Coordinate2D from, Coordinate2D to) {
    platform::FetchRequest request;
    request.url = directionsURL(directionsBaseURL, from, to);
    request.timeoutSeconds = kRouteTimeoutSeconds;
    request.maxBodyBytes = kMostDirectionsBytes;
    const platform::FetchResult result = fetcher.fetch(job, request);
    // An error page is no route, whatever it holds.
    if (!result.ok())
        return {};
    return routeOfAnswer(result.body);
}

std::vector<Coordinate2D> routeOfAnswer(std::string_view body) {
    // Text that decodes to nothing holds no opening, so the route is empty.
    auto points = pointStringOf(service::decodeAnswer(body));
    if (!points)
        return {};
    return decodePolyLine(*points);
}

std::vector<Coordinate2D> calculateRoutesFrom(platform::WorkerContext& job,
                                              const std::string& directionsBaseURL,
                                              Coordinate2D from, Coordinate2D to) {
    platform::BlockingFetcher* fetcher = platform::installedFetcher();
    // Without an installed fetcher the route is empty, and the map then shows "No route found".
    if (fetcher == nullptr)
        return {};
    return calculateRoutesFrom(job, *fetcher, directionsBaseURL, from, to);
}
