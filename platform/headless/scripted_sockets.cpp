/*
 * Opens scripted byte streams for worker jobs. open looks up the host:port script, records the
 * connection, and waits out the connect delay in virtual time; it then either returns a failure
 * with a detail text or a Socket. The Socket turns the script's steps into arrival times and
 * answers reads and events by pausing the job until the next step is due. Scripts and connection
 * records are shared with tests under the sockets' mutex, while a socket's reading position
 * belongs to the worker that opened it alone.
 */
#include "platform/headless/scripted_sockets.h"

#include <algorithm>
#include <cstring>

namespace platform::headless {
namespace {

// The pause a silent stream waits in, again and again, until the job is cancelled.
constexpr double kSilence = 3600;

std::string keyOf(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

const char* detailOf(ConnectOutcome outcome) {
    switch (outcome) {
        case ConnectOutcome::Connected:
            return "";
        case ConnectOutcome::Refused:
            return "Connection refused";
        case ConnectOutcome::TimedOut:
            return "Connection timed out";
        case ConnectOutcome::UnknownHost:
            return "Unknown host";
        case ConnectOutcome::Failed:
            return "Connection failed";
        case ConnectOutcome::Cancelled:
            return "Cancelled";
    }
    return "";
}

}  // namespace

// Plays the steps against the virtual clock. Its own state belongs to the worker that
// opened it; the connection's record is shared with the tests, under the sockets' lock.
class ScriptedSockets::Socket final : public StreamSocket {
  public:
    Socket(ScriptedSockets& owner, std::shared_ptr<Connection> record, std::vector<Step> steps,
           double connectedAt)
        : owner_(owner), record_(std::move(record)), steps_(std::move(steps)) {
        // Delays accumulate: connected at 10 with step delays 1, 0 and 2 gives arrivals at 11, 11
        // and 13. Negative delays count as 0.
        double at = connectedAt;
        for (const Step& step : steps_) {
            at += std::max(0.0, step.delay);
            arrivals_.push_back(at);
        }
    }
    ~Socket() override { close(); }

    long write(WorkerContext& job, const void* bytes, std::size_t count) override {
        // Writes fail once an error step has arrived, even if unread bytes still come before it.
        if (job.isCancelled() || closed_ || errorHasArrived())
            return -1;
        std::lock_guard lock(owner_.mutex_);
        // Written bytes are appended to the shared record for tests to inspect; write never
        // pauses.
        record_->written.append(static_cast<const char*>(bytes), count);
        return static_cast<long>(count);
    }

    StreamEvent waitForEvent(WorkerContext& job) override {
        const Step* step = waitForStep(job);
        // A closed socket reports Error unless the job is cancelled.
        if (step == nullptr)
            return job.isCancelled() ? StreamEvent::Cancelled : StreamEvent::Error;
        switch (step->kind) {
            case Step::Kind::Bytes:
                return StreamEvent::BytesAvailable;
            case Step::Kind::End:
                return StreamEvent::End;
            case Step::Kind::Error:
                break;
        }
        return StreamEvent::Error;
    }

    bool bytesAvailable() override {
        skipEmptyPieces();
        return !closed_ && next_ < steps_.size() && steps_[next_].kind == Step::Kind::Bytes &&
               hasArrived(next_);
    }

    long read(WorkerContext& job, void* buffer, std::size_t max) override {
        if (max == 0)
            return 0;
        const Step* step = waitForStep(job);
        // An error or end step is never used up, so every later read returns -1 or 0 again.
        if (step == nullptr || step->kind == Step::Kind::Error)
            return -1;
        if (step->kind == Step::Kind::End)
            return 0;
        // Example: a 10-byte step read with max 4 returns 4, 4 and 2, and only the last read moves
        // on to the next step.
        const std::size_t count = std::min(max, step->bytes.size() - offset_);
        std::memcpy(buffer, step->bytes.data() + offset_, count);
        offset_ += count;
        if (offset_ == step->bytes.size()) {
            ++next_;
            offset_ = 0;
        }
        return static_cast<long>(count);
    }

    void close() override {
        if (closed_)
            return;
        closed_ = true;
        const double now = owner_.runLoop_.now();
        std::lock_guard lock(owner_.mutex_);
        record_->closedAt = now;
    }

  private:
    bool hasArrived(std::size_t index) const {
        // A pause lands on its due time give or take a rounding step.
        return arrivals_[index] - owner_.runLoop_.now() <= 1e-9;
    }

    bool errorHasArrived() const {
        // Only the first error step ahead counts; a later one is not looked at.
        for (std::size_t i = next_; i < steps_.size(); ++i)
            if (steps_[i].kind == Step::Kind::Error)
                return hasArrived(i);
        return false;
    }

    void skipEmptyPieces() {
        // Empty byte pieces are skipped once due, so they never show up as available bytes or as a
        // 0-byte read that would look like the end.
        while (next_ < steps_.size() && steps_[next_].kind == Step::Kind::Bytes &&
               steps_[next_].bytes.empty() && hasArrived(next_))
            ++next_;
    }

    // Pauses until the next step has arrived; nullptr when cancelled or closed.
    const Step* waitForStep(WorkerContext& job) {
        for (;;) {
            if (job.isCancelled() || closed_)
                return nullptr;
            skipEmptyPieces();
            if (next_ < steps_.size() && hasArrived(next_))
                return &steps_[next_];
            const double wait =
                next_ < steps_.size() ? arrivals_[next_] - owner_.runLoop_.now() : kSilence;
            if (!job.pause(wait))
                return nullptr;
        }
    }

    ScriptedSockets& owner_;
    std::shared_ptr<Connection> record_;
    std::vector<Step> steps_;
    std::vector<double> arrivals_;  // virtual time each step arrives at
    std::size_t next_ = 0;          // the step not yet used up; an end or error stays
    std::size_t offset_ = 0;        // bytes of the next step already read
    bool closed_ = false;
};

void ScriptedSockets::script(const std::string& host, int port, Script script) {
    std::lock_guard lock(mutex_);
    const std::string key = keyOf(host, port);
    // A new script for the same host and port replaces the old one.
    std::erase_if(scripts_, [&](const auto& entry) { return entry.first == key; });
    scripts_.emplace_back(key, std::move(script));
}

void ScriptedSockets::clearScripts() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
}

std::vector<ScriptedSockets::Connection> ScriptedSockets::connections() const {
    std::lock_guard lock(mutex_);
    std::vector<Connection> copies;
    for (const auto& connection : connections_)
        copies.push_back(*connection);
    return copies;
}

void ScriptedSockets::clearConnections() {
    std::lock_guard lock(mutex_);
    connections_.clear();
}

OpenedSocket ScriptedSockets::open(WorkerContext& job, const std::string& host, int port,
                                   double timeoutSeconds) {
    if (job.isCancelled())
        return {ConnectOutcome::Cancelled, nullptr, detailOf(ConnectOutcome::Cancelled)};
    // The clock is read while the main thread waits for this job's turn to end.
    auto record = std::make_shared<Connection>(
        Connection{.host = host, .port = port, .openedAt = runLoop_.now()});
    // A host and port with no script is refused.
    Script script{.connect = ConnectOutcome::Refused};
    {
        std::lock_guard lock(mutex_);
        const std::string key = keyOf(host, port);
        const auto found = std::find_if(scripts_.begin(), scripts_.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        if (found != scripts_.end())
            script = found->second;
        connections_.push_back(record);
    }

    const double limit = std::max(0.0, timeoutSeconds);
    ConnectOutcome outcome = script.connect;
    double delay = std::max(0.0, script.connectDelay);
    // Example: a limit of 5 with a connect delay of 8 pauses 5 and times out. A scripted TimedOut
    // also waits the full limit, whatever its delay.
    if (outcome == ConnectOutcome::TimedOut || delay > limit) {
        outcome = ConnectOutcome::TimedOut;
        delay = limit;
    }
    // A cancel during the pause or just after it turns any outcome into Cancelled; a zero delay
    // does not pause at all.
    if ((delay > 0 && !job.pause(delay)) || job.isCancelled())
        outcome = ConnectOutcome::Cancelled;
    {
        std::lock_guard lock(mutex_);
        // Written under the lock because tests read the records from another thread.
        record->outcome = outcome;
    }
    if (outcome != ConnectOutcome::Connected)
        return {outcome, nullptr, detailOf(outcome)};
    // The socket's clock starts now, after the connect delay, so step delays count from the moment
    // of connection.
    return {.outcome = outcome,
            .socket = std::make_unique<Socket>(*this, std::move(record), std::move(script.steps),
                                               runLoop_.now())};
}

}  // namespace platform::headless
