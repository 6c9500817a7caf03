#pragma once
// Where an answer's record says something is: its `lat` and `lng` texts read as degrees.
// Every reader of positions (device list, device map, route, alert map) goes through here,
// so a value that is no place on Earth never reaches a map or a request.

#include <optional>
#include <string>

#include "platform/ui/map_view.h"

// The position of a record's `lat` and `lng` texts. An empty or non-numeric text reads as 0
// (the service's convention for "no position"); so does the whole pair when either value is
// no place on Earth (a latitude beyond ±90, a longitude beyond ±180, not finite), since
// half a position is no position.
platform::ui::Coordinate2D answerPosition(const std::optional<std::string>& latitude,
                                          const std::optional<std::string>& longitude);

// Whether a position lies on Earth: both values finite, latitude within [-90, 90],
// longitude within [-180, 180].
bool isOnEarth(platform::ui::Coordinate2D position);
