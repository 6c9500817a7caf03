#pragma once
// The Qt runtime's blocking fetch: a real GET made on the calling worker's thread, with a
// network access manager and an event loop of the call's own, so the main thread's event
// loop is never entered. Redirects are followed (never to a less safe scheme), HTTPS
// certificates are checked, the request's time limit bounds the whole transfer, a body
// announced or grown past the request's cap ends it (failed, or cut there when asked), and
// a cancel of the job ends the call at once.

#include "platform/blocking_fetch.h"

namespace platform::qt {

class QtBlockingFetcher : public BlockingFetcher {
  public:
    FetchResult fetch(WorkerContext& job, const FetchRequest& request) override;
};

}  // namespace platform::qt
