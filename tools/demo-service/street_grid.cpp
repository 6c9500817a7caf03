/*
 * Lays a rectangular grid over latitude and longitude. Rows are numbered streets running
 * east-west, and columns are lettered avenues running north-south. Distances use a flat
 * approximation. A route snaps both ends to their nearest street and picks the pair of crossings
 * at the ends of those stretches that gives the shortest path. It then walks between them in a
 * staircase of at most three steps. Points that covers() rejects skip the grid. pointAlongLoop
 * walks a closed polygon by length.
 */
#include "tools/demo-service/street_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace demo {
namespace {

// Metres per degree of latitude; longitudes are scaled by the cosine of the latitude.
constexpr double kMetresPerDegree = 111'320;
// How far beyond its outer streets the grid still draws a unit onto its streets.
constexpr double kReachMetres = 1000;

double cosLat(double lat) {
    return std::cos(lat * std::numbers::pi / 180);
}

// 11 to 13 take "th" in every hundred: 1 gives 1st, 12 gives 12th, 22 gives 22nd, 113 gives 113th.
std::string ordinal(int n) {
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

bool samePoint(LatLng a, LatLng b) {
    return std::abs(a.lat - b.lat) < 1e-9 && std::abs(a.lng - b.lng) < 1e-9;
}

void appendPoint(std::vector<LatLng>& path, LatLng point) {
    if (path.empty() || !samePoint(path.back(), point))
        path.push_back(point);
}

// The i-th of `steps` nearly equal whole shares of `total`.
int share(int total, int steps, int i) {
    // share(7, 3, i) gives 2, 2, 3, summing to 7; a negative total works too, since -7 gives -2,
    // -2, -3.
    return total * (i + 1) / steps - total * i / steps;
}

}  // namespace

// Equirectangular approximation at the mean latitude, suited to distances of a few kilometres.
double metresBetween(LatLng a, LatLng b) {
    const double dy = (b.lat - a.lat) * kMetresPerDegree;
    const double dx = (b.lng - a.lng) * kMetresPerDegree * cosLat((a.lat + b.lat) / 2);
    return std::hypot(dx, dy);
}

LatLng pointAlongLoop(const std::vector<LatLng>& corners, double fraction) {
    if (corners.size() < 2)
        return corners.empty() ? LatLng{} : corners.front();
    double total = 0;
    for (std::size_t i = 0; i < corners.size(); ++i)
        total += metresBetween(corners[i], corners[(i + 1) % corners.size()]);
    // The fraction wraps into [0, 1): 1.25 and -0.75 both land a quarter of the way round. The
    // closing edge from the last corner back to the first counts.
    double left = (fraction - std::floor(fraction)) * total;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const LatLng a = corners[i];
        const LatLng b = corners[(i + 1) % corners.size()];
        const double length = metresBetween(a, b);
        // Zero-length edges are stepped over. If every edge is zero, or rounding leaves distance
        // past the last edge, the first corner is returned.
        if (left <= length && length > 0) {
            const double t = left / length;
            return {a.lat + (b.lat - a.lat) * t, a.lng + (b.lng - a.lng) * t};
        }
        left -= length;
    }
    return corners.front();
}

const StreetGrid& StreetGrid::munich() {
    // About 500 m each way: 0.0045 degrees of latitude, 0.0067 of longitude at 48 N.
    static const StreetGrid grid({48.0950, 11.5100}, 0.0045, 0.0067, 23, 21);
    // Built on first call. 22 blocks north and 20 east make about 11 km by 10 km.
    return grid;
}

StreetGrid::StreetGrid(LatLng southWest, double latStep, double lngStep, int rows, int columns)
    : southWest_(southWest), latStep_(latStep), lngStep_(lngStep), rows_(rows), columns_(columns) {
    // At most 26 columns, because columns are named by single letters A to Z.
    if (rows < 2 || columns < 2 || columns > 26)
        throw std::invalid_argument("a street grid has 2 to 26 columns and at least 2 rows");
}

std::string StreetGrid::rowName(int row) const {
    return ordinal(row + 1) + " Street";
}

std::string StreetGrid::columnName(int column) const {
    return std::string(1, static_cast<char>('A' + column)) + " Avenue";
}

bool StreetGrid::isPark(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ - 1 || column >= columns_ - 1)
        return false;
    // Only blocks between streets can be parks; row 0, column 8 gives 88 % 17 = 3, so it is one.
    return (row * 7 + column * 11) % 17 == 3;
}

bool StreetGrid::covers(LatLng point) const {
    const double latMargin = kReachMetres / kMetresPerDegree;
    // 1000 m is about 0.009 degrees of latitude, widened for longitude by 1 / cos(lat).
    const double lngMargin = latMargin / cosLat(point.lat);
    return point.lat >= south() - latMargin && point.lat <= north() + latMargin &&
           point.lng >= west() - lngMargin && point.lng <= east() + lngMargin;
}

// Row and column come from rounding, clamped to the grid. The candidate on the row keeps the
// point's longitude clamped to the grid's extent, and likewise for the column. A tie goes to the
// row.
StreetPoint StreetGrid::nearestStreetPoint(LatLng point) const {
    const int row =
        std::clamp(static_cast<int>(std::lround((point.lat - south()) / latStep_)), 0, rows_ - 1);
    const int column =
        std::clamp(static_cast<int>(std::lround((point.lng - west()) / lngStep_)), 0, columns_ - 1);
    const StreetPoint onRow{{rowLat(row), std::clamp(point.lng, west(), east())}, true, row};
    const StreetPoint onColumn{
        {std::clamp(point.lat, south(), north()), columnLng(column)}, false, column};
    return metresBetween(point, onRow.point) <= metresBetween(point, onColumn.point) ? onRow
                                                                                     : onColumn;
}

std::vector<LatLng> StreetGrid::loopAround(LatLng centre, double radius) const {
    const double lngRadius = radius / cosLat(centre.lat);
    // The radius is in degrees of latitude. Outside the grid the loop is a plain rectangle around
    // the centre.
    if (!covers(centre))
        return {{centre.lat - radius, centre.lng - lngRadius},
                {centre.lat - radius, centre.lng + lngRadius},
                {centre.lat + radius, centre.lng + lngRadius},
                {centre.lat + radius, centre.lng - lngRadius}};
    auto nearest = [](double value, double step, int count) {
        return std::clamp(static_cast<int>(std::lround(value / step)), 0, count - 1);
    };
    // Each side of the square snaps to its nearest street. When two sides meet on one street, the
    // loop widens by one block, backwards at the grid's edge.
    int south = nearest(centre.lat - radius - this->south(), latStep_, rows_);
    int north = nearest(centre.lat + radius - this->south(), latStep_, rows_);
    int west = nearest(centre.lng - lngRadius - this->west(), lngStep_, columns_);
    int east = nearest(centre.lng + lngRadius - this->west(), lngStep_, columns_);
    // At least one block, however small the radius.
    if (north == south)
        north < rows_ - 1 ? ++north : --south;
    if (east == west)
        east < columns_ - 1 ? ++east : --west;
    // Anticlockwise from the south-west corner: east, north, west, south.
    return {crossing(south, west), crossing(south, east), crossing(north, east),
            crossing(north, west)};
}

std::vector<StreetGrid::Crossing> StreetGrid::endsOf(const StreetPoint& at) const {
    // position counts blocks along the street. On a crossing (within 1e-6) only that crossing is
    // returned; 3.4 gives crossings 3 and 4. The clamp to last - 1 keeps before + 1 inside the
    // grid.
    const double position =
        at.eastWest ? (at.point.lng - west()) / lngStep_ : (at.point.lat - south()) / latStep_;
    const int last = (at.eastWest ? columns_ : rows_) - 1;
    auto crossingAt = [&](int other) {
        return at.eastWest ? Crossing{at.index, other} : Crossing{other, at.index};
    };
    const double nearest = std::round(position);
    if (std::abs(position - nearest) < 1e-6)
        return {crossingAt(std::clamp(static_cast<int>(nearest), 0, last))};
    const int before = std::clamp(static_cast<int>(std::floor(position)), 0, last - 1);
    return {crossingAt(before), crossingAt(before + 1)};
}

void StreetGrid::appendStaircase(std::vector<LatLng>& path, Crossing from, Crossing to,
                                 bool eastWestFirst) const {
    const int rows = to.row - from.row;
    const int columns = to.column - from.column;
    // From (0,0) to (5,7), east-west first, three steps pass (0,2), (1,2), (1,4), (3,4), (3,7) and
    // (5,7), given as row, column. If either difference is zero there is one straight leg.
    const int steps =
        rows == 0 || columns == 0 ? 1 : std::min({std::abs(rows), std::abs(columns), 3});
    Crossing at = from;
    for (int i = 0; i < steps; ++i) {
        if (eastWestFirst) {
            at.column += share(columns, steps, i);
            appendPoint(path, crossing(at.row, at.column));
            at.row += share(rows, steps, i);
        } else {
            at.row += share(rows, steps, i);
            appendPoint(path, crossing(at.row, at.column));
            at.column += share(columns, steps, i);
        }
        appendPoint(path, crossing(at.row, at.column));
    }
}

std::vector<LatLng> StreetGrid::route(LatLng from, LatLng to) const {
    // Every route begins with from and ends with to; appendPoint drops repeated points.
    std::vector<LatLng> path{from};
    if (samePoint(from, to)) {
        path.push_back(to);
        return path;
    }
    if (!covers(from) && !covers(to)) {
        // With both ends off the grid the route is an L: first north or south along from's
        // longitude, then east or west.
        appendPoint(path, {to.lat, from.lng});
        appendPoint(path, to);
        return path;
    }
    const StreetPoint start = nearestStreetPoint(from);
    const StreetPoint end = nearestStreetPoint(to);
    appendPoint(path, start.point);
    // Ends on the same street need no crossings; the route runs straight along it. Otherwise each
    // pair of end crossings is scored: start to entry, along the entry's latitude to the exit's
    // longitude, to the exit, then to end.
    if (start.eastWest != end.eastWest || start.index != end.index) {
        // The shortest of the ways through the crossings at either end of both stretches.
        double best = std::numeric_limits<double>::infinity();
        Crossing entry, exit;
        for (Crossing a : endsOf(start))
            for (Crossing b : endsOf(end)) {
                const LatLng pa = crossing(a.row, a.column);
                const LatLng pb = crossing(b.row, b.column);
                const double length =
                    metresBetween(start.point, pa) + metresBetween(pa, {pa.lat, pb.lng}) +
                    metresBetween({pa.lat, pb.lng}, pb) + metresBetween(pb, end.point);
                if (length < best) {
                    best = length;
                    entry = a;
                    exit = b;
                }
            }
        appendPoint(path, crossing(entry.row, entry.column));
        // The staircase leaves along the start's street, so an east-west start first changes
        // column.
        appendStaircase(path, entry, exit, start.eastWest);
    }
    appendPoint(path, end.point);
    appendPoint(path, to);
    return path;
}

}  // namespace demo
