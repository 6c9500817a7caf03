#pragma once
// The driving-directions answer: a plausible road-like route between two points, as the
// encoded polyline inside a `points:"..."` text, its backslashes doubled as such answers
// escape them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demo {

struct LatLng {
    double lat = 0, lng = 0;
};

// Google's encoded polyline algorithm (precision 1e-5).
std::string encodePolyline(const std::vector<LatLng>& points);
// Straight legs joined by right-angle bends, each leg wiggling a little like a real road:
// 20 to 60 points from `from` exactly to `to` exactly, the same for the same two points.
std::vector<LatLng> roadLikeRoute(LatLng from, LatLng to);
// The whole answer text for a `maps?output=dragdir&saddr=..&daddr=..` request.
std::string directionsAnswer(LatLng from, LatLng to);
// Reads the request's two "lat,lng" values (plain decimals, in range); nothing when either
// is not exactly that.
std::optional<std::pair<LatLng, LatLng>> parseDirectionsQuery(std::string_view saddr,
                                                              std::string_view daddr);

}  // namespace demo
