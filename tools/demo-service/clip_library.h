#pragma once
// The clip files: a base clip per unit and camera is made once with ffmpeg into a cache
// shared by every run on the machine, and copied into the served folder under each
// recorded clip's name.

#include <filesystem>
#include <set>
#include <string>

#include "tools/demo-service/clip.h"

namespace demo {

class ClipLibrary {
  public:
    // `folder`: the served vid_ftp directory; `cache`: where base clips are kept.
    ClipLibrary(std::filesystem::path folder, std::filesystem::path cache);

    // Makes the base clips the cache lacks for cameras 1..4 of `units`, and the no-signal
    // clip, which it places at once. "" or what went wrong (the service runs on without
    // clips then).
    std::string prepare(const std::set<std::string>& units);
    // Copies the base clip of the clip's unit and camera into the folder under the clip's
    // name, unless a file of that name is there.
    void place(const Clip& clip);
    // Removes the recorded clips an earlier run left in the folder: their names hold that
    // run's times, and no list names them any more.
    void removeEarlierClips();

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path baseClip(const std::string& unit, int cam) const;

    std::filesystem::path folder_;
    std::filesystem::path cache_;
};

// Where the no-signal clip lies, under the folder.
inline constexpr const char* kNoSignalClip = "sdcards/nosignal_ph.mp4";

}  // namespace demo
