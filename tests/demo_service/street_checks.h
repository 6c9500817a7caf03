#pragma once
// Checks of places against the street grid, written from its rows and columns alone.

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/demo-service/street_grid.h"

namespace demo::testing::streets {

inline const StreetGrid& grid = StreetGrid::munich();

inline constexpr double kSlack = 1.1e-5;  // the polyline's rounding

inline bool near(double a, double b) {
    return std::abs(a - b) <= kSlack;
}

inline std::optional<int> rowAt(double lat) {
    for (int row = 0; row < grid.rows(); ++row)
        if (near(lat, grid.rowLat(row)))
            return row;
    return std::nullopt;
}

inline std::optional<int> columnAt(double lng) {
    for (int column = 0; column < grid.columns(); ++column)
        if (near(lng, grid.columnLng(column)))
            return column;
    return std::nullopt;
}

inline bool withinGrid(LatLng p) {
    return p.lat >= grid.south() - kSlack && p.lat <= grid.north() + kSlack &&
           p.lng >= grid.west() - kSlack && p.lng <= grid.east() + kSlack;
}

// Both ends on one east-west or one north-south street of the grid.
inline bool legOnStreet(LatLng a, LatLng b) {
    if (!withinGrid(a) || !withinGrid(b))
        return false;
    return (near(a.lat, b.lat) && rowAt(a.lat)) || (near(a.lng, b.lng) && columnAt(a.lng));
}

// The distance to the nearest street, trying every street.
inline double streetDistance(LatLng p) {
    double best = 1e12;
    for (int row = 0; row < grid.rows(); ++row)
        best = std::min(best, metresBetween(p, {grid.rowLat(row),
                                                std::clamp(p.lng, grid.west(), grid.east())}));
    for (int column = 0; column < grid.columns(); ++column)
        best = std::min(best, metresBetween(p, {std::clamp(p.lat, grid.south(), grid.north()),
                                                grid.columnLng(column)}));
    return best;
}

}  // namespace demo::testing::streets
