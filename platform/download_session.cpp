/*
 * Runs each download on its own worker job, writing its body to a temporary file named after the
 * process id and the task id. Events reach the delegate through Shared, which each job captures by
 * shared_ptr so that it lives on after the session. The main thread owns jobs_ and the id counter.
 * The delegate and the running count are guarded by Shared::mutex, and Shared::serial makes event
 * delivery one at a time across all jobs. Building a session removes temporary files whose writing
 * process is no longer running.
 */
#include "platform/download_session.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/main_thread.h"

namespace platform {

namespace {

constexpr std::string_view kTemporaryPrefix = ".download-";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::filesystem::path temporaryFile(const std::filesystem::path& directory, DownloadTaskId id) {
    // For example, process 4321 and task 7 give ".download-4321-7.tmp".
    return directory / (std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                        std::to_string(id) + std::string(kTemporarySuffix));
}

// The process a temporary file name says wrote it, or 0 when the name is not one.
pid_t writerOf(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // A name needs digits followed by '-' right after the prefix, or the result is 0.
    return error == std::errc() && end != name.data() && *end == '-' ? pid : 0;
}

// Made before any transfer of this process, so a file of this process id is an earlier
// one's (ids come round again, the first in a container always the same).
bool isAnotherLiveProcess(pid_t pid) {
    // Signal 0 only tests whether the process exists, and EPERM means it exists but cannot be
    // signalled. The file's writer is never another live process when it is this process's own id,
    // so such files are removed.
    return pid != getpid() && (kill(pid, 0) == 0 || errno == EPERM);
}

// Another process of the same data folder may be transferring: its files stay.
void removeLeftovers(const std::filesystem::path& directory) {
    std::error_code error;
    // An error reading the directory ends the scan without a report, and errors while removing are
    // ignored.
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t writer = writerOf(entry->path().filename().native());
        // Files whose names are not temporary names give writer 0 and are kept.
        if (writer > 0 && !isAnotherLiveProcess(writer)) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

}  // namespace

struct DownloadSession::Shared {
    mutable std::mutex mutex;  // the delegate and the count
    DownloadSessionDelegate* delegate = nullptr;
    std::size_t running = 0;
    // Held while an event is delivered: the serial context.
    std::mutex serial;

    template <class Event>
    void deliver(Event&& event) {
        // The serial lock is held for the whole event, so events from different jobs never
        // overlap. The delegate is read under the mutex and then called without that lock.
        std::lock_guard serialLock(serial);
        DownloadSessionDelegate* target = nullptr;
        {
            std::lock_guard lock(mutex);
            target = delegate;
        }
        // With no delegate set, the event is dropped.
        if (target != nullptr)
            event(*target);
    }
};

DownloadSession::DownloadSession(Workers& workers, DownloadTransport& transport,
                                 std::filesystem::path directory)
    : workers_(workers),
      transport_(transport),
      directory_(std::move(directory)),
      shared_(std::make_shared<Shared>()) {
    removeLeftovers(directory_);
}

DownloadSession::~DownloadSession() {
    // The jobs are cancelled but not waited for. Their bodies hold only what they captured, with
    // Shared among it.
    for (auto& [id, job] : jobs_)
        job->cancel();
}

void DownloadSession::setDelegate(DownloadSessionDelegate* delegate) {
    std::lock_guard lock(shared_->mutex);
    shared_->delegate = delegate;
}

DownloadSessionDelegate* DownloadSession::delegate() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->delegate;
}

DownloadTaskId DownloadSession::startDownload(const std::string& url) {
    PLATFORM_ASSERT_MAIN_THREAD();
    DownloadTask task{nextId_++, url, 0};
    {
        std::lock_guard lock(shared_->mutex);
        // The task is counted before its job starts, so runningCount includes it at once.
        ++shared_->running;
    }
    // The body keeps to what it captured: the session may go while a cancelled job unwinds.
    jobs_[task.id] = workers_.start([this, task, shared = shared_, &transport = transport_,
                                     directory = directory_](WorkerContext& job) {
        runTransfer(job, task, *shared, transport, directory);
        // Removing the entry from jobs_ is handed to job.post instead of being done on this worker
        // thread.
        job.post([this, id = task.id] { jobs_.erase(id); });
    });
    return task.id;
}

void DownloadSession::cancel(DownloadTaskId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // The entry ends with the cancel: the job's own end posts nothing once cancelled.
    if (auto found = jobs_.find(id); found != jobs_.end()) {
        found->second->cancel();
        // The entry goes at once, so isRunning turns false right away. runningCount still counts
        // the task until runTransfer lowers the count.
        jobs_.erase(found);
    }
}

std::size_t DownloadSession::runningCount() const {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

void DownloadSession::setBackgroundSessionCompletionHandler(std::function<void()> handler) {
    std::lock_guard lock(completionMutex_);
    backgroundSessionCompletionHandler_ = std::move(handler);
}

std::function<void()> DownloadSession::takeBackgroundSessionCompletionHandler() {
    std::lock_guard lock(completionMutex_);
    // Leaves the stored handler empty, so a second take returns an empty function.
    return std::exchange(backgroundSessionCompletionHandler_, nullptr);
}

void DownloadSession::runTransfer(WorkerContext& job, DownloadTask task, Shared& shared,
                                  DownloadTransport& transport,
                                  const std::filesystem::path& directory) {
    // response stores the status on this job's copy of the task, so every later event carries it.
    // wrote and resumed pass through deliver.
    struct Observer : DownloadTransport::Progress {
        Observer(Shared& shared, DownloadTask& task) : shared(shared), task(task) {}
        void response(int statusCode) override { task.statusCode = statusCode; }
        void wrote(std::int64_t bytes, std::int64_t total, std::int64_t expected) override {
            shared.deliver(
                [&](DownloadSessionDelegate& d) { d.didWriteData(task, bytes, total, expected); });
        }
        void resumed(std::int64_t offset, std::int64_t expected) override {
            shared.deliver(
                [&](DownloadSessionDelegate& d) { d.didResume(task, offset, expected); });
        }
        Shared& shared;
        DownloadTask& task;
    };

    const auto file = temporaryFile(directory, task.id);
    Observer observer(shared, task);
    std::optional<URLError> error;
    // A job cancelled before it ran completes with -999 and never reaches the transport.
    if (job.isCancelled())
        error = URLError(-999, "cancelled");
    else
        error = transport.transfer(job, task.url, file, observer);
    // The finished file is reported only when there was no error. The file is removed afterwards
    // in every case, so only what the delegate renamed away survives.
    if (!error)
        shared.deliver([&](DownloadSessionDelegate& d) { d.didFinishDownloading(task, file); });
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // didComplete follows every transfer, after any didFinishDownloading.
    shared.deliver([&](DownloadSessionDelegate& d) { d.didComplete(task, error); });

    bool idle = false;
    {
        std::lock_guard lock(shared.mutex);
        // The job whose decrement brings the count to 0 sends didFinishEvents, after its own
        // didComplete.
        idle = --shared.running == 0;
    }
    if (idle)
        shared.deliver([](DownloadSessionDelegate& d) { d.didFinishEvents(); });
}

}  // namespace platform
