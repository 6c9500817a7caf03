#pragma once
// The driving route of the device map: one GET to the directions service, whose answer
// holds the route as an encoded polyline (precision 5), decoded into map coordinates.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blocking_fetch.h"
#include "platform/ui/map_view.h"
#include "platform/worker.h"

// Decodes an encoded polyline. First turns every pair of backslashes into one, in place
// (the directions answer doubles each backslash). Each coordinate passes through a float.
// The text is read as bytes: a byte above 0x7f counts as its code minus 63, so it continues
// a value. Where the text goes wrong the points decoded so far are kept and the rest is
// dropped: a text that ends inside a point, or a value longer than 7 characters.
std::vector<platform::ui::Coordinate2D> decodePolyLine(std::string& encoded);

// The route of a directions answer's body: read as text (anything but UTF-8 reads as the
// empty text), its point string found and decoded; empty when there is none.
std::vector<platform::ui::Coordinate2D> routeOfAnswer(std::string_view body);

// The largest directions answer read: a route across a continent takes a few hundred
// kilobytes.
inline constexpr std::size_t kMostDirectionsBytes = 2 * 1024 * 1024;

// The route's points from `from` to `to`, fetched from `directionsBaseURL` within 20
// seconds. Called from a worker's body; empty when there is no route: the fetch failed
// (refused, timed out, a body past kMostDirectionsBytes), the answer is not a 2xx one, or
// it holds no points. Uses the fetcher the runtime installed (platform::installedFetcher()).
std::vector<platform::ui::Coordinate2D> calculateRoutesFrom(platform::WorkerContext& job,
                                                            const std::string& directionsBaseURL,
                                                            platform::ui::Coordinate2D from,
                                                            platform::ui::Coordinate2D to);
// The same through `fetcher`.
std::vector<platform::ui::Coordinate2D> calculateRoutesFrom(platform::WorkerContext& job,
                                                            platform::BlockingFetcher& fetcher,
                                                            const std::string& directionsBaseURL,
                                                            platform::ui::Coordinate2D from,
                                                            platform::ui::Coordinate2D to);

// The directions request's URL: "maps?output=dragdir&saddr=LAT,LNG&daddr=LAT,LNG" after
// the base, each number with six decimals and a point, whatever the locale.
std::string directionsURL(const std::string& directionsBaseURL, platform::ui::Coordinate2D from,
                          platform::ui::Coordinate2D to);

// The encoded point string of a directions answer: the text between `points:"` and the
// next quote, at the first place where both are found; nothing when there is none.
std::optional<std::string> pointStringOf(std::string_view answer);
