#include "video/download_queue.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>

#include "app/app_delegate.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "service/service_settings.h"
#include "video/local_clips.h"

namespace video {
namespace {

// The queues alive, oldest first (main thread), and a download whose queue went while it
// ran, until a queue takes it over or it ends.
std::vector<DownloadQueue*>& liveQueues() {
    static std::vector<DownloadQueue*> queues;
    return queues;
}
std::optional<platform::DownloadTaskId> orphanDownload;

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

std::string describe(const platform::DownloadTask& task) {
    return "<DownloadTask " + std::to_string(task.id) + ">{ " + task.url + " }";
}

// Hands `work` to the main thread; dropped once no runtime is installed.
void onMain(std::function<void()> work) {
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
        static SessionEvents* events = new SessionEvents;
        return *events;
    }

    // Main thread, before a task starts: where its file goes.
    void setPlace(std::filesystem::path documents, std::string videoFolder) {
        std::lock_guard lock(mutex_);
        documents_ = std::move(documents);
        videoFolder_ = std::move(videoFolder);
    }
    void setCurrent(platform::DownloadTaskId id) { current_.store(id); }

    void didWriteData(const platform::DownloadTask& task, std::int64_t, std::int64_t written,
                      std::int64_t expected) override {
        std::optional<double> fraction;
        if (task.id == current_.load())
            fraction =
                expected > 0 ? static_cast<double>(written) / static_cast<double>(expected) : 0.0;
        onMain([fraction, text = describe(task)] {
            platform::logf("%s ", "DownloadQueue::didWriteData");
            if (fraction)
                platform::logf("%s DownloadTask: %@ progress: %lf", "DownloadQueue::didWriteData",
                               text, *fraction);
        });
    }

    void didFinishDownloading(const platform::DownloadTask& task,
                              const std::filesystem::path& location) override {
        static constexpr const char* kName = "DownloadQueue::didFinishDownloadingToURL";
        std::vector<std::string> lines{platform::format("%s ", kName)};
        if (!isSuccess(task.statusCode)) {
            lines.push_back(
                platform::format("Video buffering: %@ answered with HTTP status %d, "
                                 "nothing stored",
                                 task.url, task.statusCode));
            onMain([lines] { logAll(lines); });
            return;
        }
        std::filesystem::path documents;
        std::optional<std::string> name;
        {
            std::lock_guard lock(mutex_);
            documents = documents_;
            name = localClipName(task.url, videoFolder_);
        }
        if (!name) {  // refused when offered; only a changed service URL gets here
            lines.push_back(platform::format("%s Error during the copy: %@", kName,
                                             "the clip has no local name"));
            onMain([lines] { logAll(lines); });
            return;
        }
        const std::filesystem::path path =
            documents.empty() ? std::filesystem::path(*name) : documents / *name;
        lines.push_back(platform::format("fileURL = %@.. calculated2= %@.. original request: %@",
                                         task.url, "file://" + path.string(), task.url));
        // Written whole under a name of its own in the same folder, then renamed over the
        // destination, so a clip's name never shows a part of it.
        const std::filesystem::path partial = path.parent_path() / ("." + *name + ".incoming");
        std::error_code error;
        std::filesystem::copy_file(location, partial,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (!error)
            std::filesystem::rename(partial, path, error);
        if (error) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            lines.push_back(
                platform::format("%s Error during the copy: %@", kName, error.message()));
            onMain([lines] { logAll(lines); });
            return;
        }
        onMain([lines, url = task.url, path = path.string()] {
            logAll(lines);
            platform::logf("%s File copied successfully to: %@", kName, path);
            for (DownloadQueue* queue : liveQueues())
                queue->removeEntries(url);
        });
    }

    void didComplete(const platform::DownloadTask& task,
                     const std::optional<platform::URLError>& error) override {
        std::string line;
        auto ending = DownloadQueue::Ending::Keep;
        if (error)
            line = platform::format("Task: %@ completed with error: %@", describe(task),
                                    error->localizedDescription);
        else if (!isSuccess(task.statusCode))
            line = platform::format("Task: %@ completed with error: %@", describe(task),
                                    "HTTP status " + std::to_string(task.statusCode));
        else
            line = platform::format("Task: %@ completed successfully", describe(task));
        // A missing clip never holds the others back: the next fetch offers it again.
        if (!error && task.statusCode >= 400 && task.statusCode < 500)
            ending = DownloadQueue::Ending::Drop;
        platform::DownloadTaskId ended = task.id;
        current_.compare_exchange_strong(ended, 0);
        onMain([line, ending, id = task.id, url = task.url] {
            platform::logf("%s ", "DownloadQueue::didCompleteWithError");
            platform::log(line);
            DownloadQueue* target = nullptr;
            for (DownloadQueue* queue : liveQueues())
                if (queue->downloadTask1 == id)
                    target = queue;
            if (target == nullptr && !liveQueues().empty())
                target = liveQueues().back();
            if (orphanDownload == id)
                orphanDownload.reset();
            if (target != nullptr)
                target->downloadEnded(id, url, ending);
        });
    }

    void didResume(const platform::DownloadTask&, std::int64_t, std::int64_t) override {
        onMain([] { platform::logf("%s ", "DownloadQueue::didResumeAtOffset"); });
    }

    void didFinishEvents() override {
        onMain([] {
            if (AppDelegate* delegate = AppDelegate::shared())
                if (auto completion = delegate->takeBackgroundSessionCompletionHandler())
                    completion();
            platform::log("All tasks are finished");
        });
    }

  private:
    SessionEvents() = default;
    static void logAll(const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            platform::log(line);
    }

    std::mutex mutex_;  // the place
    std::filesystem::path documents_;
    std::string videoFolder_;
    std::atomic<platform::DownloadTaskId> current_{0};
};

DownloadQueue::DownloadQueue() {
    PLATFORM_ASSERT_MAIN_THREAD();
    backgroundSession();
    // A download the previous queue left running is this one's current download.
    if (orphanDownload && backgroundSession().isRunning(*orphanDownload))
        downloadTask1 = orphanDownload;
    orphanDownload.reset();
    liveQueues().push_back(this);
}

DownloadQueue::~DownloadQueue() {
    auto& queues = liveQueues();
    queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
    if (!downloadTask1)
        return;
    if (!queues.empty() && !queues.back()->downloadTask1)
        queues.back()->downloadTask1 = downloadTask1;
    else
        orphanDownload = downloadTask1;
}

platform::DownloadSession& DownloadQueue::backgroundSession() {
    platform::DownloadSession& session = *platform::env().downloadSession;
    if (session.delegate() == nullptr)
        session.setDelegate(&SessionEvents::shared());
    return session;
}

void DownloadQueue::addToDownloadBuffer(const std::optional<std::string>& url) {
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
    if (std::find(files_todownload.begin(), files_todownload.end(), *url) != files_todownload.end())
        return;
    files_todownload.push_back(*url);
    platform::logf("Video buffering: video added to download queue: %@", url);
}

void DownloadQueue::startDownloadTask() {
    if (downloadTask1)
        return;
    if (files_todownload.empty()) {
        platform::log("Video buffering: download queue is empty!");
        return;
    }
    auto& events = SessionEvents::shared();
    events.setPlace(platform::env().documentsDirectory, service::videoFolderURL());
    downloadTask1 = backgroundSession().startDownload(files_todownload.front());
    events.setCurrent(*downloadTask1);
}

void DownloadQueue::startTownloadTaskAfterAWhile() {
    scope_.performAfter(kRestartDelay, [this] { startDownloadTask(); });
}

void DownloadQueue::removeEntries(const std::string& url) {
    files_todownload.erase(std::remove(files_todownload.begin(), files_todownload.end(), url),
                           files_todownload.end());
}

void DownloadQueue::downloadEnded(platform::DownloadTaskId task, const std::string& url,
                                  Ending ending) {
    if (downloadTask1 == task)
        downloadTask1.reset();
    if (ending == Ending::Drop)
        removeEntries(url);
    startTownloadTaskAfterAWhile();
}

}  // namespace video
