/*
 * Folds the states of single clips into one state for a row and turns a state into the short text
 * the row shows. rowState picks one phase by priority and, while a download runs, averages
 * progress over every clip in the row.
 */
#include "video/clip_state.h"

#include <algorithm>

namespace video {

ClipState rowState(const std::vector<ClipState>& clips) {
    using Phase = ClipState::Phase;
    // An empty row is Remote and shows no text.
    if (clips.empty())
        return {};
    const auto count = [&](Phase phase) {
        return std::count_if(clips.begin(), clips.end(),
                             [phase](const ClipState& clip) { return clip.phase == phase; });
    };
    // The first failed clip wins over everything, and its reason is kept.
    for (const ClipState& clip : clips)
        if (clip.phase == Phase::Failed)
            return clip;
    const auto stored = count(Phase::Stored);
    for (const ClipState& clip : clips)
        if (clip.phase == Phase::Downloading) {
            const auto size = static_cast<long>(clips.size());
            // Stored clips count as 100 each and the running one adds its own percent. For
            // example, three clips, one stored and one at 50%, give (100 + 50) / 3 = 50.
            return {Phase::Downloading, static_cast<int>((stored * 100 + clip.percent) / size), {}};
        }
    if (count(Phase::Waiting) > 0)
        return {Phase::Waiting, 0, {}};
    // Reached only when no clip is failed, downloading or waiting. A mix of stored and remote
    // clips falls through to Remote.
    if (stored == static_cast<long>(clips.size()))
        return {Phase::Stored, 0, {}};
    return {};
}

std::string stateText(const ClipState& state) {
    switch (state.phase) {
        case ClipState::Phase::Remote:
            return "";
        case ClipState::Phase::Waiting:
            return "waiting";
        case ClipState::Phase::Downloading:
            return "downloading " + std::to_string(state.percent) + "%";
        case ClipState::Phase::Stored:
            return "stored";
        case ClipState::Phase::Failed:
            return "failed";
    }
    // Reached only for a value outside the listed phases.
    return "";
}

}  // namespace video
