#pragma once
// The Qt runtime's download transfers: a real GET made on the calling worker's thread with
// a network access manager and an event loop of the call's own (like QtBlockingFetcher),
// the body streamed to the file as it comes. When the body is cut after some bytes and the
// server takes byte ranges, the rest is asked for with a Range header and appended. A
// transfer quiet for 60 s fails as timed out; a cancel of the job ends it at once.

#include "platform/download_session.h"

namespace platform::qt {

class QtDownloadTransport : public DownloadTransport {
  public:
    std::optional<URLError> transfer(WorkerContext& job, const std::string& url,
                                     const std::filesystem::path& file,
                                     Progress& progress) override;
};

}  // namespace platform::qt
