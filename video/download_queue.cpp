/*
 * Moves clips through one process-wide background download session. DownloadQueue objects keep the
 * queue, the failure back-off and the left-out clips on the main thread. SessionEvents, the
 * session's delegate, gets task events on the session's context, stores each finished file, trims
 * the local copies, and posts log lines, queue changes and ClipEvents notices to the main thread
 * through onMain. A completion goes to the queue whose downloadTask1 matches the task, else to the
 * newest live queue, which records the ending and schedules the next start.
 */
#include "video/download_queue.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/environment.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "service/service_settings.h"
#include "video/clip_events.h"
#include "video/clip_storage.h"
#include "video/local_clips.h"

namespace video {
namespace {

// The queues alive, oldest first (main thread), and a download whose queue went while it
// ran, until a queue takes it over or it ends.
std::vector<DownloadQueue*>& liveQueues() {
    static std::vector<DownloadQueue*> queues;
    return queues;
}
// Set only by a destructor when no newer queue can take the task. The next constructor adopts it
// if it is still running, and a completion of that task clears it.
std::optional<platform::DownloadTaskId> orphanDownload;
// How far the current download has come, in whole percent (main thread).
int currentPercent = 0;

// Only 2xx counts as success, so 3xx and above fail both in the finish handler and in the
// completion handler.
bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

std::string describe(const platform::DownloadTask& task) {
    return "<DownloadTask " + std::to_string(task.id) + ">{ " + task.url + " }";
}

// Hands `work` to the main thread; dropped once no runtime is installed.
void onMain(std::function<void()> work) {
    // Without an installed run loop, log lines and queue changes posted from the session's context
    // are lost.
    if (platform::RunLoop* loop = platform::installedRunLoop())
        loop->post(std::move(work));
}

}  // namespace

// The background session's delegate, owned by this file for the life of the process (it
// never goes, so a session's late events always find it). Its events come on the session's
// serial context: it copies files there and hands every log line and every change of a
// queue to the main thread, in order.
class SessionEvents final : public platform::DownloadSessionDelegate {
  public:
    static SessionEvents& shared() {
        // The heap object is never deleted, so the pointer the session holds as its delegate stays
        // valid.
        static SessionEvents* events = new SessionEvents;
        return *events;
    }

    // Where a task's file goes, and the bound of the local copies.
    struct Place {
        std::filesystem::path documents;
        std::string videoFolder;
        std::uint64_t maxBytes = 0;
    };
    // Main thread, before a task starts.
    void setPlace(Place place) {
        // Under the mutex because didFinishDownloading reads the place on the session's context.
        std::lock_guard lock(mutex_);
        place_ = std::move(place);
    }
    void setCurrent(platform::DownloadTaskId id, std::string url) {
        // current_ is atomic so didWriteData and didComplete can read or clear it without the
        // mutex. The URL stays behind the mutex.
        current_.store(id);
        std::lock_guard lock(mutex_);
        currentURL_ = std::move(url);
    }
    // Main thread: the clip of the download started last.
    std::string currentURL() const {
        std::lock_guard lock(mutex_);
        return currentURL_;
    }

    void didWriteData(const platform::DownloadTask& task, std::int64_t, std::int64_t written,
                      std::int64_t expected) override {
        std::optional<double> fraction;
        // Progress counts only for the current task. Other tasks log just the header line. An
        // unknown length (expected 0 or less) reads as 0, and 3 MB of 12 MB reads as 0.25.
        if (task.id == current_.load())
            fraction =
                expected > 0 ? static_cast<double>(written) / static_cast<double>(expected) : 0.0;
        onMain([fraction, text = describe(task), url = task.url] {
            platform::logf("%s ", "DownloadQueue::didWriteData");
            if (!fraction)
                return;
            platform::logf("%s DownloadTask: %@ progress: %lf", "DownloadQueue::didWriteData", text,
                           *fraction);
            // Rows follow in whole percent, not every packet.
            const int percent = static_cast<int>(std::clamp(*fraction, 0.0, 1.0) * 100);
            if (percent != currentPercent) {
                currentPercent = percent;
                ClipEvents::changed(url);
            }
        });
    }

    void didFinishDownloading(const platform::DownloadTask& task,
                              const std::filesystem::path& location) override {
        static constexpr const char* kName = "DownloadQueue::didFinishDownloadingToURL";
        // Lines are gathered on the session's context and logged together on the main thread, so
        // they stay in order with the other posted work.
        std::vector<std::string> lines{platform::format("%s ", kName)};
        // A non-2xx answer records no store failure. didComplete then classifies the task by its
        // status alone.
        if (!isSuccess(task.statusCode)) {
            lines.push_back(
                platform::format("Video buffering: %@ answered with HTTP status %d, "
                                 "nothing stored",
                                 task.url, task.statusCode));
            onMain([lines] { logAll(lines); });
            return;
        }
        Place place;
        {
            std::lock_guard lock(mutex_);
            // A copy taken under the lock, so a setPlace from the main thread cannot change it
            // midway.
            place = place_;
        }
        const std::optional<std::string> name = localClipName(task.url, place.videoFolder);
        if (!name) {  // refused when offered; only a changed service URL gets here
            failStore(task, {"the clip has no local name", false}, std::move(lines));
            return;
        }
        const std::filesystem::path path =
            place.documents.empty() ? std::filesystem::path(*name) : place.documents / *name;
        lines.push_back(platform::format("fileURL = %@.. calculated2= %@.. original request: %@",
                                         task.url, "file://" + path.string(), task.url));
        // A failed rename is recorded for this task and turns into the ending in didComplete.
        if (auto failure = storeClip(location, path)) {
            failStore(task, std::move(*failure), std::move(lines));
            return;
        }
        // Runs on the session's context before anything is posted, so the eviction sees the file
        // that was just stored.
        const auto evicted = keepClipsWithin(place.documents, place.maxBytes, path);
        onMain([lines, url = task.url, path = path.string(), evicted, place] {
            logAll(lines);
            platform::logf("%s File copied successfully to: %@", kName, path);
            for (const auto& copy : evicted) {
                // Every live queue learns the evicted names, so addToDownloadBuffer refuses those
                // clips for the rest of the session.
                for (DownloadQueue* queue : liveQueues())
                    queue->evictedNames_.insert(copy.filename().string());
                platform::logf("Video buffering: local copy removed to stay within %@: %@",
                               std::to_string(place.maxBytes / (1024 * 1024)) + " MB",
                               copy.string());
            }
            // A clip stays queued while it downloads, so its entry leaves every queue only once it
            // is stored.
            for (DownloadQueue* queue : liveQueues())
                queue->removeEntries(url);
            ClipEvents::changed(url);
        });
    }

    void didComplete(const platform::DownloadTask& task,
                     const std::optional<platform::URLError>& error) override {
        std::optional<StoreFailure> storeFailure;
        // storeFailures_ is touched only on the session's serial context, so no lock is needed.
        // The entry is consumed here.
        if (auto found = storeFailures_.find(task.id); found != storeFailures_.end()) {
            storeFailure = std::move(found->second);
            storeFailures_.erase(found);
        }
        std::string reason;
        // Priority: a transport error, then the HTTP status, then a store failure. Only when none
        // applies does the task count as Stored.
        auto ending = DownloadQueue::Ending::Stored;
        if (error) {
            reason = error->localizedDescription;
            ending = DownloadQueue::Ending::MayPass;
        } else if (!isSuccess(task.statusCode)) {
            reason = "HTTP status " + std::to_string(task.statusCode);
            // For example, 404 is Refused, while 503 or a 3xx is MayPass.
            ending = task.statusCode >= 400 && task.statusCode < 500
                         ? DownloadQueue::Ending::Refused
                         : DownloadQueue::Ending::MayPass;
        } else if (storeFailure) {
            reason = "the clip cannot be stored: " + storeFailure->reason;
            // A full disk may pass later. Any other rename refusal makes the clip Unstorable.
            ending = storeFailure->mayPass ? DownloadQueue::Ending::MayPass
                                           : DownloadQueue::Ending::Unstorable;
        }
        const std::string line =
            ending == DownloadQueue::Ending::Stored
                ? platform::format("Task: %@ completed successfully", describe(task))
                : platform::format("Task: %@ completed with error: %@", describe(task), reason);
        platform::DownloadTaskId ended = task.id;
        // current_ is cleared only if it still holds this task, so a newer task's id set in the
        // meantime stays.
        current_.compare_exchange_strong(ended, 0);
        onMain([line, ending, reason, id = task.id, url = task.url] {
            platform::logf("%s ", "DownloadQueue::didCompleteWithError");
            platform::log(line);
            DownloadQueue* target = nullptr;
            // The last queue whose current download is this task wins, falling back to the newest
            // queue.
            for (DownloadQueue* queue : liveQueues())
                if (queue->downloadTask1 == id)
                    target = queue;
            if (target == nullptr && !liveQueues().empty())
                target = liveQueues().back();
            if (orphanDownload == id)
                orphanDownload.reset();
            // With no live queue, the ending goes unrecorded, but rows are still notified.
            if (target != nullptr)
                target->downloadEnded(id, url, ending, reason);
            ClipEvents::changed(url);
        });
    }

    void didResume(const platform::DownloadTask&, std::int64_t, std::int64_t) override {
        onMain([] { platform::logf("%s ", "DownloadQueue::didResumeAtOffset"); });
    }

    void didFinishEvents() override {
        onMain([] {
            // Runs the completion handler the session holds, if any, on the main thread.
            auto* session = platform::env().downloadSession;
            if (auto completion = session->takeBackgroundSessionCompletionHandler())
                completion();
            platform::log("All tasks are finished");
        });
    }

  private:
    // Private, so shared() makes the only instance.
    SessionEvents() = default;
    static void logAll(const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            platform::log(line);
    }

    // The clip stays unstored; the task's completion says so.
    void failStore(const platform::DownloadTask& task, StoreFailure failure,
                   std::vector<std::string> lines) {
        lines.push_back(platform::format("%s Error during the copy: %@",
                                         "DownloadQueue::didFinishDownloadingToURL",
                                         failure.reason));
        // Read and erased by didComplete for the same task id.
        storeFailures_[task.id] = std::move(failure);
        onMain([lines] { logAll(lines); });
    }

    mutable std::mutex mutex_;  // the place and the current clip
    Place place_;
    std::string currentURL_;
    std::atomic<platform::DownloadTaskId> current_{0};
    // Serial context only: a finished file that could not be stored, until its completion.
    std::map<platform::DownloadTaskId, StoreFailure> storeFailures_;
};

DownloadQueue::DownloadQueue() {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Makes sure the delegate is set before an orphan is adopted and before any task starts.
    backgroundSession();
    // A download the previous queue left running is this one's current download.
    if (orphanDownload && backgroundSession().isRunning(*orphanDownload))
        downloadTask1 = orphanDownload;
    // Cleared even when the orphan has stopped, so an ended task is not adopted later.
    orphanDownload.reset();
    liveQueues().push_back(this);
}

DownloadQueue::~DownloadQueue() {
    auto& queues = liveQueues();
    // Removing itself first makes back() the newest other queue.
    queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
    if (!downloadTask1)
        return;
    // The task goes to that queue only if it has no download of its own. Otherwise it is parked in
    // orphanDownload, replacing any earlier orphan.
    if (!queues.empty() && !queues.back()->downloadTask1)
        queues.back()->downloadTask1 = downloadTask1;
    else
        orphanDownload = downloadTask1;
}

platform::DownloadSession& DownloadQueue::backgroundSession() {
    platform::DownloadSession& session = *platform::env().downloadSession;
    // Set only when the session has no delegate, so a delegate already installed stays.
    if (session.delegate() == nullptr)
        session.setDelegate(&SessionEvents::shared());
    return session;
}

void DownloadQueue::addToDownloadBuffer(const std::optional<std::string>& url) {
    // Checked before anything else: with 20 entries, the 21st offer is logged and dropped.
    if (files_todownload.size() >= kMostQueued) {
        platform::log("Video buffering: download queue is full!");
        return;
    }
    const auto path = getLocalFilePath(url);
    if (isFilePathExists(path)) {
        platform::logf("Video buffering: video downloaded before.. %@", url);
        return;
    }
    if (!path) {
        platform::logf("Video buffering: error converting filename to local.. %@", url);
        return;
    }
    // Duplicates, left-out clips and clips evicted in this session are skipped without a log line.
    // Evicted clips are matched by local file name.
    if (std::find(files_todownload.begin(), files_todownload.end(), *url) !=
            files_todownload.end() ||
        leftOut_.count(*url) != 0 ||
        evictedNames_.count(std::filesystem::path(*path).filename().string()) != 0)
        return;
    files_todownload.push_back(*url);
    platform::logf("Video buffering: video added to download queue: %@", url);
    ClipEvents::changed(*url);
}

void DownloadQueue::offerFirst(const std::string& url) {
    const auto path = getLocalFilePath(url);
    // Evicted names are not checked here, so the user can bring an evicted clip back.
    if (!path || isFilePathExists(path) || leftOut_.count(url) != 0)
        return;
    // Removing first turns a queued clip into a move to the front instead of a duplicate.
    removeEntries(url);
    files_todownload.insert(files_todownload.begin(), url);
    // For example, 20 queued plus this one makes 21, so the last entry is dropped and its row is
    // notified.
    if (files_todownload.size() > kMostQueued) {
        const std::string last = files_todownload.back();
        files_todownload.pop_back();
        platform::logf("Video buffering: %@ waits for the next fetch", last);
        ClipEvents::changed(last);
    }
    // The whole failure record goes, including the count toward kMostAttempts.
    failures_.erase(url);  // the user waits for it: no back-off
    platform::logf("Video buffering: video put first in the download queue: %@", url);
    ClipEvents::changed(url);
}

void DownloadQueue::startDownloadTask() {
    if (downloadTask1)
        return;
    if (files_todownload.empty()) {
        platform::log("Video buffering: download queue is empty!");
        return;
    }
    const double now = platform::env().runLoop->now();
    double firstReady = std::numeric_limits<double>::infinity();
    std::optional<std::string> next;
    // Picks the first clip whose back-off is over and tracks the earliest end of the others. For
    // example, at now 100 with A not before 110 and B not before 105, nothing is ready and the
    // timer fires in 5 s.
    for (const std::string& url : files_todownload) {
        const auto found = failures_.find(url);
        const double notBefore = found == failures_.end() ? 0 : found->second.notBefore;
        if (notBefore <= now) {
            next = url;
            break;
        }
        firstReady = std::min(firstReady, notBefore);
    }
    if (!next) {
        // Any earlier wait is cancelled, so only one timer is pending.
        scope_.cancelPerform(waitTimer_);
        waitTimer_ = scope_.performAfter(firstReady - now, [this] {
            waitTimer_ = 0;
            startDownloadTask();
        });
        return;
    }
    auto& events = SessionEvents::shared();
    // Set before the task starts, so the finish handler knows where to store the file and what
    // bound to keep.
    events.setPlace({platform::env().documentsDirectory, service::videoFolderURL(),
                     platform::env().clipsMaxBytes});
    downloadTask1 = backgroundSession().startDownload(*next);
    events.setCurrent(*downloadTask1, *next);
    // The new download's rows start from 0 instead of the previous clip's percent.
    currentPercent = 0;
    ClipEvents::changed(*next);
}

void DownloadQueue::startTownloadTaskAfterAWhile() {
    // Calls are not merged. Each one fires later, and startDownloadTask returns at once while a
    // download runs.
    scope_.performAfter(kRestartDelay, [this] { startDownloadTask(); });
}

void DownloadQueue::forgetClips(const std::vector<std::string>& urls) {
    for (DownloadQueue* queue : liveQueues()) {
        for (const std::string& url : urls)
            queue->removeEntries(url);
        if (!queue->downloadTask1)
            continue;
        // The running download is of a forgotten clip when its entry just went.
        const std::string running = SessionEvents::shared().currentURL();
        // currentURL is the clip started last by any queue. The cancel ends in didComplete, and
        // failed() then leaves the clip out of the queue because its entry is gone.
        if (std::find(urls.begin(), urls.end(), running) != urls.end())
            backgroundSession().cancel(*queue->downloadTask1);
    }
}

ClipState DownloadQueue::clipState(const std::string& url) {
    // A local copy wins over any queue state. Otherwise only the newest queue is asked.
    if (hasLocalCopy(url))
        return {ClipState::Phase::Stored, 0, {}};
    // The newest queue is the signed-in user's.
    return liveQueues().empty() ? ClipState{} : liveQueues().back()->stateOf(url);
}

ClipState DownloadQueue::stateOf(const std::string& url) const {
    using Phase = ClipState::Phase;
    if (downloadTask1 && SessionEvents::shared().currentURL() == url)
        return {Phase::Downloading, currentPercent, {}};
    if (const auto found = failures_.find(url); found != failures_.end())
        return {Phase::Failed, 0, found->second.reason};
    if (std::find(files_todownload.begin(), files_todownload.end(), url) != files_todownload.end())
        return {Phase::Waiting, 0, {}};
    return {};
}

void deleteLocalCopies(const std::vector<std::string>& urls) {
    DownloadQueue::forgetClips(urls);
    // Every URL is notified, whether or not a file was there to delete.
    for (const std::string& url : urls) {
        const auto path = getLocalFilePath(url);
        std::error_code error;
        if (path && std::filesystem::remove(*path, error))
            platform::logf("Video buffering: local copy deleted: %@", *path);
        ClipEvents::changed(url);
    }
}

void DownloadQueue::removeEntries(const std::string& url) {
    files_todownload.erase(std::remove(files_todownload.begin(), files_todownload.end(), url),
                           files_todownload.end());
}

void DownloadQueue::downloadEnded(platform::DownloadTaskId task, const std::string& url,
                                  Ending ending, const std::string& reason) {
    // Cleared only if this queue still runs that task. The next start is scheduled whatever the
    // ending.
    if (downloadTask1 == task)
        downloadTask1.reset();
    if (ending == Ending::Stored)
        failures_.erase(url);
    else
        failed(url, ending, reason);
    startTownloadTaskAfterAWhile();
}

void DownloadQueue::failed(const std::string& url, Ending ending, const std::string& reason) {
    Failures& failures = failures_[url];
    // Every failure counts, Refused ones included, so five 4xx answers also leave a clip out.
    ++failures.count;
    failures.reason = reason;
    if (ending == Ending::Unstorable)
        return leaveOut(url, "its local name is refused");
    if (failures.count >= kMostAttempts)
        return leaveOut(url, "it failed " + std::to_string(kMostAttempts) + " times");
    if (ending == Ending::Refused) {
        removeEntries(url);
        platform::logf("Video buffering: video taken out of the download queue: %@", url);
        return;
    }
    // The wait doubles per failure: count 1 waits 3 s, count 2 waits 6 s, count 4 waits 24 s.
    const double wait = std::min(kFirstBackoff * (1 << (failures.count - 1)), kLongestBackoff);
    failures.notBefore = platform::env().runLoop->now() + wait;
    // Behind the others, which go on meanwhile; a forgotten clip stays out.
    const auto size = files_todownload.size();
    removeEntries(url);
    // The clip is appended again only if it was still queued, so one removed in the meantime stays
    // out.
    if (files_todownload.size() != size)
        files_todownload.push_back(url);
}

void DownloadQueue::leaveOut(const std::string& url, const std::string& why) {
    removeEntries(url);
    // leftOut_ belongs to this queue and blocks addToDownloadBuffer and offerFirst. A new queue
    // starts empty.
    leftOut_.insert(url);
    platform::logf("Video buffering: %@ is left out until the next sign-in: %@", url, why);
}

}  // namespace video
