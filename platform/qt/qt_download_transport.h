#pragma once
// The Qt runtime's download transfers: a real GET made on the calling worker's thread with
// a network access manager and an event loop of the call's own (like QtBlockingFetcher),
// the body streamed to the file as it comes. When the body is cut after some bytes and the
// server takes byte ranges, the rest is asked for by the rule of platform/download_resume.h:
// a Range from where it stopped with If-Range and the first answer's validator, appended
// only when the answer is that same body from that byte; otherwise the file is emptied and
// the body taken, or asked for, whole. So a stored body is never a mix of two versions. A
// transfer quiet for the quiet limit (60 s unless told otherwise) fails as timed out; a
// cancel of the job ends it at once.

#include "platform/download_session.h"

namespace platform::qt {

class QtDownloadTransport : public DownloadTransport {
  public:
    static constexpr int kDefaultQuietLimitMs = 60'000;
    // `quietLimitMs`: how long a transfer may go without a byte before it fails.
    explicit QtDownloadTransport(int quietLimitMs = kDefaultQuietLimitMs);

    std::optional<URLError> transfer(WorkerContext& job, const std::string& url,
                                     const std::filesystem::path& file,
                                     Progress& progress) override;
    int quietLimitMs() const { return quietLimitMs_; }

  private:
    const int quietLimitMs_;
};

}  // namespace platform::qt
