#pragma once
// The web service's answer texts: compact XML in 7-bit ASCII, a status element holding
// "success", "already" or "error", and list records whose children follow one another
// with no text between them (the app's reader keeps one flat record per main element).

#include <string>
#include <string_view>
#include <vector>

#include "tools/demo-service/device_state.h"
#include "tools/demo-service/world.h"

namespace demo {

// <response><status>S</status>[<message>M</message>]</response>
std::string statusAnswer(std::string_view status, std::string_view message = {});
// "success" with one <device> per state.
std::string devicesAnswer(const std::vector<DeviceState>& devices);
// "success" with one <alert> per record; `now` gives their ages.
std::string alertsAnswer(const std::vector<AlertRecord>& alerts, double now);
// "success" with one <video> per clip; `folderUrl` ("http://host:port/vid_ftp/") starts
// every clip's URL.
std::string videosAnswer(const std::vector<Clip>& clips, std::string_view folderUrl);

}  // namespace demo
