#pragma once
// A device as the service reports it at a given time: where it is and how long ago it was
// heard from, worked out from its seed and the clock.

#include <cstdint>
#include <optional>

#include "tools/demo-service/seed.h"

namespace demo {

struct DeviceState {
    const DeviceSeed* device = nullptr;
    std::optional<LatLng> position;
    std::optional<std::int64_t> age;     // seconds since last heard from; none: never
    std::optional<std::int64_t> gpsAge;  // seconds since the last fix; none: no fix
    std::optional<double> seenAt;        // seconds since the epoch
};

// `started`: when the service started (the seed's "seconds ago" count from it); `now`:
// the time asked about, in seconds since the epoch.
DeviceState deviceStateAt(const DeviceSeed& device, double started, double now);

// Where the device was at `when`: its place on its circuit for a roaming unit, else its
// seed position, drawn onto the nearest street within the street grid.
std::optional<LatLng> positionAt(const DeviceSeed& device, double when);

}  // namespace demo
