#pragma once
// The demo's town: a grid of named streets over the demo accounts' part of Munich, with a
// wider main road every few streets and a few park blocks. The map tiles draw it, the
// devices drive and park on it and the directions follow it.

#include <string>
#include <vector>

#include "tools/demo-service/directions.h"

namespace demo {

// A place on a street: on east-west street `index` (a row) or north-south street `index`
// (a column).
struct StreetPoint {
    LatLng point;
    bool eastWest = true;
    int index = 0;
};

class StreetGrid {
  public:
    // The shipped grid: 23 streets from south to north ("1st Street" ...) and 21 from west
    // to east ("A Avenue" ...), about 500 m apart.
    static const StreetGrid& munich();

    StreetGrid(LatLng southWest, double latStep, double lngStep, int rows, int columns);

    int rows() const { return rows_; }        // east-west streets, south first
    int columns() const { return columns_; }  // north-south streets, west first
    double rowLat(int row) const { return southWest_.lat + row * latStep_; }
    double columnLng(int column) const { return southWest_.lng + column * lngStep_; }
    double south() const { return rowLat(0); }
    double north() const { return rowLat(rows_ - 1); }
    double west() const { return columnLng(0); }
    double east() const { return columnLng(columns_ - 1); }
    LatLng crossing(int row, int column) const { return {rowLat(row), columnLng(column)}; }

    std::string rowName(int row) const;
    std::string columnName(int column) const;
    // Every fourth street is a main road.
    static bool isMain(int index) { return index % 4 == 2; }
    // Whether the block north-east of crossing (row, column) is a park.
    bool isPark(int row, int column) const;

    // Within a kilometre or so of the streets.
    bool covers(LatLng point) const;
    StreetPoint nearestStreetPoint(LatLng point) const;

    // A closed circuit of streets (its corners, the first not repeated) round `centre`,
    // about `radius` degrees of latitude from it each way.
    std::vector<LatLng> loopAround(LatLng centre, double radius) const;
    // From `from` onto the nearest street, along streets turning only at crossings, to the
    // street point nearest `to`, and then to `to`; first and last points exactly `from`
    // and `to`. Outside the grid's reach, two straight legs.
    std::vector<LatLng> route(LatLng from, LatLng to) const;

  private:
    struct Crossing {
        int row = 0, column = 0;
    };
    // The one or two crossings at the ends of the street stretch `at` lies on.
    std::vector<Crossing> endsOf(const StreetPoint& at) const;
    void appendStaircase(std::vector<LatLng>& path, Crossing from, Crossing to,
                         bool eastWestFirst) const;

    LatLng southWest_;
    double latStep_, lngStep_;
    int rows_, columns_;
};

// Metres between two nearby points (flat-earth approximation, good within a town).
double metresBetween(LatLng a, LatLng b);
// The point `fraction` (0..1) of the way round the closed circuit through `corners`,
// measured in metres, so a unit driving it keeps a steady speed.
LatLng pointAlongLoop(const std::vector<LatLng>& corners, double fraction);

}  // namespace demo
