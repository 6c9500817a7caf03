#pragma once
// Where one clip, or the clips of one row, stand on the way to the phone, and the words a
// row shows for it.

#include <string>
#include <vector>

namespace video {

struct ClipState {
    enum class Phase {
        Remote,       // only on the service: not queued (yet), not stored
        Waiting,      // queued
        Downloading,  // the current download
        Stored,       // playable offline
        Failed,       // its last download failed; it may be tried again
    };
    Phase phase = Phase::Remote;
    int percent = 0;     // Downloading: of this clip, or of a row's clips together
    std::string reason;  // Failed: as the log gives it
    bool operator==(const ClipState&) const = default;
};

// The state of a row of `clips`: a failure first, then a download under way (its share of
// the whole), a clip waiting, and stored once every clip is. Remote when any clip is only
// on the service and none is on its way.
ClipState rowState(const std::vector<ClipState>& clips);

// "stored", "downloading 42%", "waiting", "failed"; nothing for Remote.
std::string stateText(const ClipState& state);

}  // namespace video
