#pragma once
// The headless runtime's workers. Each job has a thread of its own but runs in lockstep
// with the main thread: a turn of the run loop hands the job the baton and waits until
// the job pauses or ends, and a pause asks for the next turn that many virtual seconds
// later. So no job runs beside the main thread, and paced work follows the virtual clock
// exactly. A cancelled job's next turn comes at once.

#include <memory>
#include <vector>

#include "platform/headless/virtual_run_loop.h"
#include "platform/worker.h"

namespace platform::headless {

class LockstepWorkers : public Workers {
  public:
    explicit LockstepWorkers(VirtualRunLoop& loop) : loop_(loop) {}
    ~LockstepWorkers() override;
    LockstepWorkers(const LockstepWorkers&) = delete;
    LockstepWorkers& operator=(const LockstepWorkers&) = delete;

    std::shared_ptr<WorkerJob> start(WorkerBody body) override;
    // Every job has a thread of its own here: a long-waiting one runs like any other.
    std::shared_ptr<WorkerJob> startLongWaiting(WorkerBody body) override {
        return start(std::move(body));
    }

    // Cancels every job and runs each to its end, turn by turn, outside the run loop, as
    // the end of the process does. Jobs started later run as usual.
    void endAll();
    // Jobs that have not ended yet.
    std::size_t activeCount() const { return jobs_.size(); }

  private:
    class Job;
    void scheduleTurn(const std::shared_ptr<Job>& job, double delaySeconds);
    void takeTurn(const std::shared_ptr<Job>& job);

    VirtualRunLoop& loop_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace platform::headless
