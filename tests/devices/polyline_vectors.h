/*
 * Each entry pairs an encoded string with the points it must decode to, in order. One table serves
 * both the decoder's point-by-point checks and the route length's sums. The empty string stands
 * for no points at all.
 */
#pragma once
// Published examples of the encoded polyline format (precision 5) with their published
// points, for the decoder's tests and the route length's.

#include <vector>

#include "platform/ui/map_view.h"

namespace polyline_vectors {

struct Vector {
    const char* encoded;
    std::vector<platform::ui::Coordinate2D> points;
};

// The last vector repeats points, which gives steps of zero length between neighbours.
inline const Vector kPublished[] = {
    {"_p~iF~ps|U_ulLnnqC_mqNvxq`@", {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}},
    {"", {}},
    {"gu`wFf`ys@", {{40.641, -8.653}}},
    {"ux`wF~bys@", {{40.64155, -8.65344}}},
    {"{aowFperbM}PdI~Jyd@", {{40.7147, -73.99017}, {40.71757, -73.9918}, {40.71565, -73.98575}}},
    {"_ibE_seK_seK_seK", {{1.0, 2.0}, {3.0, 4.0}}},
    {"cr_iI}co{@?dB", {{54.07026, 9.91311}, {54.07026, 9.9126}}},
    {"mgjjAcfh~OgSySep@gS", {{12.34567, 89.01234}, {12.34891, 89.01567}, {12.35678, 89.01891}}},
    {"ss`{E~kbkTeAQw@J", {{36.05322, -112.084}, {36.05357, -112.08391}, {36.05385, -112.08397}}},
    {"?A?@", {{0.0, 0.00001}, {0.0, 0.0}}},
    {"gu`wFnfys@???nKgE??gE?????oK????fE??fE",
     {{40.641, -8.654},
      {40.641, -8.654},
      {40.641, -8.656},
      {40.642, -8.656},
      {40.642, -8.655},
      {40.642, -8.655},
      {40.642, -8.655},
      {40.642, -8.653},
      {40.642, -8.653},
      {40.642, -8.653},
      {40.641, -8.653},
      {40.641, -8.654}}},
};

}  // namespace polyline_vectors
