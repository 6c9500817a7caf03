#pragma once
// The driving length of a route and the text the device map shows for it.

#include <string>
#include <vector>

#include "platform/ui/map_view.h"

// The great-circle distance in metres between two points, by the haversine formula on a
// sphere of the Earth's mean radius (6371.0088 km): within half a percent of the distance
// on the ellipsoid, and steady for points a metre apart.
double greatCircleMetres(platform::ui::Coordinate2D from, platform::ui::Coordinate2D to);

// The length in metres of the line through `points` in order: 0 for fewer than two.
double routeLengthMetres(const std::vector<platform::ui::Coordinate2D>& points);

// "3.2 km": one decimal under 10 km, whole kilometres from 10 km on ("12 km"); a length
// that rounds to 10.0 km is already "10 km". A point for the decimals, whatever the locale.
std::string routeLengthText(double metres);
