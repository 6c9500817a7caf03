#pragma once
// The main menu's download queue: clip URLs the video list fetch offers, copied one at a
// time through the process's background download session into the documents directory
// under their local clip names (video/local_clips.h). The menu owns one and hands it to
// its fetch (VideoListFetch::setClipQueue). Main thread only.
//
// The session is one per process and outlives menus: its events go to the queue that
// started the task while it lives, else to the newest queue, so after a sign-out and a new
// sign-in the new menu's queue goes on. A clip reaches its name only whole: the session's
// file, in the documents folder, is renamed to it. The local copies are kept within a
// bound (Environment::clipsMaxBytes), the oldest going first, never the one just stored;
// one pushed out is not downloaded again until the next sign-in.
//
// A failed clip never holds the others back. One that waiting will not mend leaves the
// queue: a 4xx (the next fetch offers it again) or a name the file system refuses (left
// out until the next sign-in). One that may pass (a 5xx or other status, a transport
// error, a full disk) goes behind the others and waits 3 s, doubling up to 5 min, before
// it is tried again. After kMostAttempts failures a clip is left out until the next
// sign-in (a new menu makes a new queue).

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/download_session.h"
#include "platform/scope.h"
#include "video/clip_state.h"
#include "video/video_list_fetch.h"

namespace video {

class DownloadQueue final : public ClipQueue {
  public:
    static constexpr std::size_t kMostQueued = 20;
    static constexpr double kRestartDelay = 3.0;
    static constexpr double kFirstBackoff = 3.0;
    static constexpr double kLongestBackoff = 300.0;
    static constexpr int kMostAttempts = 5;

    // How a download ended, for the queue.
    enum class Ending {
        Stored,      // the clip is under its name
        Refused,     // a 4xx: the service has no such clip now
        Unstorable,  // the file system refuses the clip's name
        MayPass,     // a 5xx or other status, a transport error, a full disk
    };

    // Makes the background session's delegate on first use; the new queue is the current one.
    DownloadQueue();
    ~DownloadQueue();
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // Offers one clip: refused when the queue is full, when its local copy exists, when it
    // has no local path, when it is queued already or left out until the next sign-in;
    // else appended.
    void addToDownloadBuffer(const std::optional<std::string>& url) override;
    // Starts the download of the first clip not waiting after a failure, unless one runs;
    // the clip stays queued until stored. When every clip waits, starts again when the
    // first wait is over.
    void startDownloadTask();
    // startDownloadTask once, kRestartDelay seconds later.
    void startTownloadTaskAfterAWhile() override;
    // The clip goes first, or is moved there: one the user waits for. A full queue lets its
    // last clip go (the next fetch offers it again). Stored or left-out clips stay out.
    void offerFirst(const std::string& url) override;

    // Where `url` stands: stored, the current download, queued, failed (and why), or only
    // on the service. Every change is told through ClipEvents.
    static ClipState clipState(const std::string& url);

    // The process's background download session, its delegate set.
    static platform::DownloadSession& backgroundSession();
    // Takes `urls` out of every queue and ends a download of one of them: their local
    // copies are being deleted.
    static void forgetClips(const std::vector<std::string>& urls);

    std::vector<std::string> files_todownload;
    std::optional<platform::DownloadTaskId> downloadTask1;  // the current download

  private:
    friend class SessionEvents;
    struct Failures {
        int count = 0;
        double notBefore = 0;  // on the run loop's clock
        std::string reason;    // of the last one
    };
    ClipState stateOf(const std::string& url) const;
    void removeEntries(const std::string& url);
    void downloadEnded(platform::DownloadTaskId task, const std::string& url, Ending ending,
                       const std::string& reason);
    void failed(const std::string& url, Ending ending, const std::string& reason);
    void leaveOut(const std::string& url, const std::string& why);

    std::map<std::string, Failures> failures_;
    std::set<std::string> leftOut_;  // until the next sign-in
    // Local names of copies deleted to stay within the bound: offered again in this
    // session, they would be downloaded only to push out another.
    std::set<std::string> evictedNames_;
    platform::TaskId waitTimer_ = 0;
    platform::Scope scope_;
};

// Deletes the local copies of `urls`, taking them out of every queue first so that no
// download stores one of them again.
void deleteLocalCopies(const std::vector<std::string>& urls);

}  // namespace video
