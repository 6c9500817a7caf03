#include "platform/worker.h"

#include <algorithm>

namespace platform {

WakeUp::WakeUp(WakeUp&& other) noexcept : job_(other.job_), id_(other.id_) {
    other.job_ = nullptr;
}

WakeUp& WakeUp::operator=(WakeUp&& other) noexcept {
    if (this != &other) {
        release();
        job_ = other.job_;
        id_ = other.id_;
        other.job_ = nullptr;
    }
    return *this;
}

WakeUp::~WakeUp() {
    release();
}

void WakeUp::release() {
    if (job_ != nullptr)
        job_->endWakeUp(id_);
    job_ = nullptr;
}

WorkerJob::WorkerJob(RunLoop& mainLoop, WorkerBody body)
    : mainLoop_(mainLoop), body_(std::move(body)) {}

WorkerJob::~WorkerJob() = default;

bool WorkerJob::isCancelled() const {
    return cancelled_.load();
}

bool WorkerJob::pause(double seconds) {
    if (isCancelled())
        return false;
    sleep(std::max(0.0, seconds));
    return !isCancelled();
}

void WorkerJob::post(std::function<void()> result) {
    // Checked on the main thread, where cancel() runs: no result runs after a cancel.
    mainLoop_.post([job = shared_from_this(), result = std::move(result)] {
        if (!job->isCancelled())
            result();
    });
}

WakeUp WorkerJob::onCancel(std::function<void()> wake) {
    std::lock_guard lock(wakeMutex_);
    if (isCancelled()) {
        wake();
        return {};
    }
    const std::uint64_t id = nextWakeUp_++;
    wakeUps_.emplace(id, std::move(wake));
    return WakeUp(this, id);
}

void WorkerJob::endWakeUp(std::uint64_t id) {
    std::lock_guard lock(wakeMutex_);
    wakeUps_.erase(id);
}

void WorkerJob::cancel() {
    if (cancelled_.exchange(true))
        return;
    {
        // Under the lock: a wake-up never runs after the job has let go of it.
        std::lock_guard lock(wakeMutex_);
        for (const auto& [id, wake] : wakeUps_)
            wake();
        wakeUps_.clear();
    }
    interrupt();
}

void WorkerJob::run() {
    if (!isCancelled())
        body_(*this);
    // What the body holds goes with it, on this thread, before the job reports its end.
    body_ = nullptr;
}

}  // namespace platform
