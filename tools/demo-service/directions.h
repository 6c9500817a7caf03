#pragma once
// The driving-directions answer: the route along the street grid between two points, as
// the encoded polyline inside a `points:"..."` text, its backslashes doubled as such
// answers escape them.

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
// The whole answer text for a `maps?output=dragdir&saddr=..&daddr=..` request: the route
// of StreetGrid::munich().
std::string directionsAnswer(LatLng from, LatLng to);
// The driving length in metres of that route, its legs measured as the devices measure
// their circuits (metresBetween), for tests to hold the app's figure against.
double directionsRouteMetres(LatLng from, LatLng to);
// Reads the request's two "lat,lng" values (plain decimals, in range); nothing when either
// is not exactly that.
std::optional<std::pair<LatLng, LatLng>> parseDirectionsQuery(std::string_view saddr,
                                                              std::string_view daddr);

}  // namespace demo
