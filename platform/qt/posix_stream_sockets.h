#pragma once
// The Qt runtime's stream sockets: plain POSIX TCP sockets, used on the calling worker's
// thread. The connect tries each address of the host in turn within the time limit;
// TCP_NODELAY is on. Every wait is a poll() that also watches an eventfd the job's cancel
// signals, so a cancel ends a connect, a wait, a read or a write at once.
//
// The name lookup (getaddrinfo) cannot be cut short, so it runs on a thread of its own,
// which a lookup that hangs holds until it returns; the worker waits for its answer only
// until the job is cancelled or the time limit passes.

#include <netdb.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/stream_socket.h"

namespace platform::qt {

// What a name lookup found: getaddrinfo's code (0 when found) and the addresses.
struct NameLookup {
    int error = EAI_FAIL;
    std::shared_ptr<const addrinfo> addresses{};
};
// Finds the stream addresses of `host` for `port`, blocking as long as that takes.
using NameResolver = std::function<NameLookup(const std::string& host, int port)>;
// getaddrinfo.
NameLookup systemNameLookup(const std::string& host, int port);

class PosixStreamSockets : public StreamSockets {
  public:
    explicit PosixStreamSockets(NameResolver resolver = systemNameLookup)
        : resolver_(std::move(resolver)) {}

    OpenedSocket open(WorkerContext& job, const std::string& host, int port,
                      double timeoutSeconds) override;

  private:
    NameResolver resolver_;
};

}  // namespace platform::qt
