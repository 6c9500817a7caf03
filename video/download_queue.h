#pragma once
// The main menu's download queue: clip URLs the video list fetch offers, copied one at a
// time through the process's background download session into the documents directory
// under their local clip names (video/local_clips.h). The menu owns one and hands it to
// its fetch (VideoListFetch::setClipQueue). Main thread only.
//
// The session is one per process and outlives menus: its events go to the queue that
// started the task while it lives, else to the newest queue, so after a sign-out and a new
// sign-in the new menu's queue goes on. A download answered with a status other than 2xx
// stores nothing: a 4xx takes the clip out of the queue (the next fetch offers it again),
// anything else keeps it first, tried again 3 s later. A copy reaches its final name only
// whole (written under a temporary name in the same folder, then renamed).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/download_session.h"
#include "platform/scope.h"
#include "video/video_list_fetch.h"

namespace video {

class DownloadQueue final : public ClipQueue {
  public:
    static constexpr std::size_t kMostQueued = 20;
    static constexpr double kRestartDelay = 3.0;

    // Makes the background session's delegate on first use; the new queue is the current one.
    DownloadQueue();
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Offers one clip: refused when the queue is full, when its local copy exists, when it
    // has no local path, or when it is queued already; else appended.
    void addToDownloadBuffer(const std::optional<std::string>& url) override;
    // Starts the first clip's download unless one runs; the clip stays queued until stored.
    void startDownloadTask();
    // startDownloadTask once, kRestartDelay seconds later.
    void startTownloadTaskAfterAWhile() override;

    // The process's background download session, its delegate set.
    static platform::DownloadSession& backgroundSession();

    std::vector<std::string> files_todownload;
    std::optional<platform::DownloadTaskId> downloadTask1;  // the current download

  private:
    friend class SessionEvents;
    enum class Ending { Keep, Drop };
    void removeEntries(const std::string& url);
    void downloadEnded(platform::DownloadTaskId task, const std::string& url, Ending ending);

    platform::Scope scope_;
};

}  // namespace video
