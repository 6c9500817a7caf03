#include "tools/demo-service/device_state.h"

#include <cmath>
#include <numbers>

namespace demo {

std::optional<LatLng> positionAt(const DeviceSeed& device, double when) {
    if (!device.position || device.roamRadius <= 0)
        return device.position;
    // A circle round the seed position; longitude degrees shrink with the latitude.
    double angle = 2 * std::numbers::pi * std::fmod(when, device.roamPeriod) / device.roamPeriod;
    double lat = device.position->lat + device.roamRadius * std::sin(angle);
    double lng = device.position->lng + device.roamRadius * std::cos(angle) /
                                            std::cos(device.position->lat * std::numbers::pi / 180);
    return LatLng{lat, lng};
}

DeviceState deviceStateAt(const DeviceSeed& device, double started, double now) {
    DeviceState state;
    state.device = &device;
    if (!device.lastSeen) {
        state.position = device.position;
        return state;
    }
    // A reporting unit was heard from at its last report; a silent one ages with the clock.
    double age = device.reportEvery > 0 ? std::fmod(now, device.reportEvery)
                                        : *device.lastSeen + (now - started);
    state.age = static_cast<std::int64_t>(age);
    state.seenAt = now - static_cast<double>(*state.age);
    if (device.fixBeforeSeen)
        state.gpsAge = *state.age + static_cast<std::int64_t>(*device.fixBeforeSeen);
    state.position = device.reportEvery > 0 ? positionAt(device, *state.seenAt) : device.position;
    return state;
}

}  // namespace demo
