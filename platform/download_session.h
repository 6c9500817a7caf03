#pragma once
// The background download session: GET transfers into temporary files, one worker each,
// whose events reach one delegate in order on the session's serial context, off the main
// thread. There is one session per process: the runtime makes it and owns it
// (Environment::downloadSession) for as long as it runs; the core sets its delegate, which
// hands its results to the main thread through platform::installedRunLoop().
//
// A runtime provides the transfer itself (DownloadTransport): the headless runtime answers
// from the scripted network in virtual time, the Qt runtime makes real HTTP requests and
// resumes a cut body where the server gives byte ranges.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/url_connection.h"
#include "platform/worker.h"

namespace platform {

using DownloadTaskId = std::uint64_t;

struct DownloadTask {
    DownloadTaskId id = 0;
    std::string url;     // of the request the task was made with
    int statusCode = 0;  // the HTTP status of the answer; 0 until one came
};

// The session's events, each called on the serial context (never on the main thread),
// one at a time: for a task, progress and resumes, then the finished file when the
// transfer ended with an answer, then the completion. When no task is left, the session
// says that all its events were delivered.
class DownloadSessionDelegate {
  public:
    virtual void didWriteData(const DownloadTask& task, std::int64_t bytesWritten,
                              std::int64_t totalBytesWritten, std::int64_t totalBytesExpected) = 0;
    // `location` holds the body, in the session's directory, so it may be renamed into
    // place; whatever is left there is removed once the call returns.
    virtual void didFinishDownloading(const DownloadTask& task,
                                      const std::filesystem::path& location) = 0;
    virtual void didComplete(const DownloadTask& task, const std::optional<URLError>& error) = 0;
    virtual void didResume(const DownloadTask& task, std::int64_t offset,
                           std::int64_t expectedTotalBytes) = 0;
    virtual void didFinishEvents() = 0;

  protected:
    ~DownloadSessionDelegate() = default;
};

// One transfer, on the calling worker's thread; runtime specific.
class DownloadTransport {
  public:
    struct Progress {
        virtual void response(int statusCode) = 0;
        virtual void wrote(std::int64_t bytes, std::int64_t total, std::int64_t expected) = 0;
        virtual void resumed(std::int64_t offset, std::int64_t expected) = 0;

      protected:
        ~Progress() = default;
    };
    virtual ~DownloadTransport() = default;
    // Writes the answer's body to `file` (made anew). An error when no complete answer
    // came; a cancelled job gets -999.
    virtual std::optional<URLError> transfer(WorkerContext& job, const std::string& url,
                                             const std::filesystem::path& file,
                                             Progress& progress) = 0;
};

class DownloadSession {
  public:
    // `directory` receives the temporary files; those an earlier process left there (it
    // ended while a transfer ran) are removed now. The transport outlives the session's
    // jobs, which may still unwind after the session is gone.
    DownloadSession(Workers& workers, DownloadTransport& transport,
                    std::filesystem::path directory);
    // Main thread: cancels the transfers still running.
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // Any thread. The delegate is not owned and must outlive the session's events.
    void setDelegate(DownloadSessionDelegate* delegate);
    DownloadSessionDelegate* delegate() const;

    // Main thread: starts a GET of `url`; its events follow on the serial context.
    DownloadTaskId startDownload(const std::string& url);
    // Main thread: cancels a running transfer (it completes with -999); from then on it no
    // longer counts as running.
    void cancel(DownloadTaskId id);
    // Main thread: whether the task was started and has neither completed nor been cancelled.
    bool isRunning(DownloadTaskId id) const { return jobs_.count(id) != 0; }
    // Main thread: tasks started and not yet completed.
    std::size_t runningCount() const;

    // The system's completion call for background transfers: kept until the session's
    // events are all delivered, then taken once (any thread).
    void setBackgroundSessionCompletionHandler(std::function<void()> handler);
    std::function<void()> takeBackgroundSessionCompletionHandler();

  private:
    struct Shared;
    static void runTransfer(WorkerContext& job, DownloadTask task, Shared& shared,
                            DownloadTransport& transport, const std::filesystem::path& directory);

    Workers& workers_;
    DownloadTransport& transport_;
    std::filesystem::path directory_;
    std::shared_ptr<Shared> shared_;
    std::map<DownloadTaskId, std::shared_ptr<WorkerJob>> jobs_;  // main thread
    DownloadTaskId nextId_ = 1;
    std::mutex completionMutex_;
    std::function<void()> backgroundSessionCompletionHandler_;
};

}  // namespace platform
