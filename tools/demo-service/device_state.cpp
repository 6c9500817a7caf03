#include "tools/demo-service/device_state.h"

#include <cmath>

#include "tools/demo-service/street_grid.h"

namespace demo {
namespace {

// Parked units stand on a street, not inside a block.
std::optional<LatLng> parkedPosition(const DeviceSeed& device) {
    const StreetGrid& grid = StreetGrid::munich();
    if (!device.position || !grid.covers(*device.position))
        return device.position;
    return grid.nearestStreetPoint(*device.position).point;
}

}  // namespace

std::optional<LatLng> positionAt(const DeviceSeed& device, double when) {
    if (!device.position || device.roamRadius <= 0)
        return parkedPosition(device);
    const auto loop = StreetGrid::munich().loopAround(*device.position, device.roamRadius);
    return pointAlongLoop(loop, std::fmod(when, device.roamPeriod) / device.roamPeriod);
}

DeviceState deviceStateAt(const DeviceSeed& device, double started, double now) {
    DeviceState state;
    state.device = &device;
    if (!device.lastSeen) {
        state.position = parkedPosition(device);
        return state;
    }
    // A reporting unit was heard from at its last report; a silent one ages with the clock.
    double age = device.reportEvery > 0 ? std::fmod(now, device.reportEvery)
                                        : *device.lastSeen + (now - started);
    state.age = static_cast<std::int64_t>(age);
    state.seenAt = now - static_cast<double>(*state.age);
    if (device.fixBeforeSeen)
        state.gpsAge = *state.age + static_cast<std::int64_t>(*device.fixBeforeSeen);
    state.position =
        device.reportEvery > 0 ? positionAt(device, *state.seenAt) : parkedPosition(device);
    return state;
}

}  // namespace demo
