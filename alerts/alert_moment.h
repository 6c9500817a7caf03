#pragma once
// The recorded moment an alert's details offer: a moment of the alert's device whose time
// lies within two minutes of the alert's.

#include <cstdint>
#include <optional>
#include <string_view>

#include "alerts/alert.h"
#include "video/videos_data.h"

// How far, in seconds either way, a moment may lie from its alert.
inline constexpr std::int64_t kAlertMomentWindow = 120;

// "YYYY-MM-DD HH:MM:SS" read as UTC, as the service writes alert times: seconds since the
// epoch; none for any other text.
std::optional<std::int64_t> utcSeconds(std::string_view text);

// From a clip-list answer: the device's clips (by the serial in their URLs) grouped into
// moments as the mux list groups them, and of those the one nearest the alert's time within
// the window. None without the alert's serial, a readable time or such a moment.
std::optional<video::VideosData> alertMoment(const Alert& alert, std::string_view clipList);
