#pragma once
// The headless runtime's blocking fetch: answered from the scripted network's rules and
// recorded among its requests, like a connection's. The reply's delay passes as virtual
// time through the job's pauses; a delay beyond the request's time limit ends at the limit
// with the time-out error.

#include "platform/blocking_fetch.h"
#include "platform/headless/scripted_network.h"
#include "platform/run_loop.h"

namespace platform::headless {

class ScriptedFetcher : public BlockingFetcher {
  public:
    ScriptedFetcher(ScriptedNetwork& network, RunLoop& runLoop)
        : network_(network), runLoop_(runLoop) {}

    FetchResult fetch(WorkerContext& job, const FetchRequest& request) override;

  private:
    ScriptedNetwork& network_;
    RunLoop& runLoop_;
};

}  // namespace platform::headless
