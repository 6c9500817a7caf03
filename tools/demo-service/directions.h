#pragma once
// The driving-directions answer: a plausible road-like route between two points, as the
// encoded polyline inside a `points:"..."` text, its backslashes doubled as such answers
// escape them.

#include <string>
#include <vector>

namespace demo {

struct LatLng {
    double lat = 0, lng = 0;
};

// Google's encoded polyline algorithm (precision 1e-5).
std::string encodePolyline(const std::vector<LatLng>& points);
std::vector<LatLng> roadLikeRoute(LatLng from, LatLng to);
// The whole answer text for a `maps?output=dragdir&saddr=..&daddr=..` request.
std::string directionsAnswer(LatLng from, LatLng to);

}  // namespace demo
