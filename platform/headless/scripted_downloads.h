#pragma once
// The headless runtime's download transfers: answered from the scripted network's rules
// and recorded among its requests, like a blocking fetch. The reply's status and body
// come after its delay in virtual time, the body in pieces of its chunk size (each piece a
// delay after the one before); a reply with a failure fails after the delay, with no body.

#include "platform/download_session.h"
#include "platform/headless/scripted_network.h"
#include "platform/run_loop.h"

namespace platform::headless {

class ScriptedDownloads : public DownloadTransport {
  public:
    ScriptedDownloads(ScriptedNetwork& network, RunLoop& runLoop)
        : network_(network), runLoop_(runLoop) {}

    std::optional<URLError> transfer(WorkerContext& job, const std::string& url,
                                     const std::filesystem::path& file,
                                     Progress& progress) override;

  private:
    ScriptedNetwork& network_;
    RunLoop& runLoop_;
};

}  // namespace platform::headless
