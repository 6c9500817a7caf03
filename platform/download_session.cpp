#include "platform/download_session.h"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "platform/main_thread.h"

namespace platform {

struct DownloadSession::Shared {
    mutable std::mutex mutex;  // the delegate and the count
    DownloadSessionDelegate* delegate = nullptr;
    std::size_t running = 0;
    // Held while an event is delivered: the serial context.
    std::mutex serial;

    template <class Event>
    void deliver(Event&& event) {
        std::lock_guard serialLock(serial);
        DownloadSessionDelegate* target = nullptr;
        {
            std::lock_guard lock(mutex);
            target = delegate;
        }
        if (target != nullptr)
            event(*target);
    }
};

DownloadSession::DownloadSession(Workers& workers, DownloadTransport& transport,
                                 std::filesystem::path directory)
    : workers_(workers),
      transport_(transport),
      directory_(std::move(directory)),
      shared_(std::make_shared<Shared>()) {}

DownloadSession::~DownloadSession() {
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
        ++shared_->running;
    }
    // The body keeps to what it captured: the session may go while a cancelled job unwinds.
    jobs_[task.id] = workers_.start([this, task, shared = shared_, &transport = transport_,
                                     directory = directory_](WorkerContext& job) {
        runTransfer(job, task, *shared, transport, directory);
        job.post([this, id = task.id] { jobs_.erase(id); });
    });
    return task.id;
}

void DownloadSession::cancel(DownloadTaskId id) {
    PLATFORM_ASSERT_MAIN_THREAD();
    if (auto found = jobs_.find(id); found != jobs_.end())
        found->second->cancel();
}

std::size_t DownloadSession::runningCount() const {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

void DownloadSession::runTransfer(WorkerContext& job, DownloadTask task, Shared& shared,
                                  DownloadTransport& transport,
                                  const std::filesystem::path& directory) {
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

    const auto file = directory / (".download-" + std::to_string(getpid()) + "-" +
                                   std::to_string(task.id) + ".tmp");
    Observer observer(shared, task);
    std::optional<URLError> error;
    if (job.isCancelled())
        error = URLError(-999, "cancelled");
    else
        error = transport.transfer(job, task.url, file, observer);
    if (!error)
        shared.deliver([&](DownloadSessionDelegate& d) { d.didFinishDownloading(task, file); });
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    shared.deliver([&](DownloadSessionDelegate& d) { d.didComplete(task, error); });

    bool idle = false;
    {
        std::lock_guard lock(shared.mutex);
        idle = --shared.running == 0;
    }
    if (idle)
        shared.deliver([](DownloadSessionDelegate& d) { d.didFinishEvents(); });
}

}  // namespace platform
