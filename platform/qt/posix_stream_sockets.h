#pragma once
// The Qt runtime's stream sockets: plain POSIX TCP sockets, used on the calling worker's
// thread. The connect tries each address of the host in turn within the time limit;
// TCP_NODELAY is on. Every wait is a poll() that also watches an eventfd the job's cancel
// signals, so a cancel ends a connect, a wait, a read or a write at once.
//
// The name lookup (getaddrinfo) is the one step a cancel cannot cut short; its answer is
// dropped when the job was cancelled meanwhile.

#include "platform/stream_socket.h"

namespace platform::qt {

class PosixStreamSockets : public StreamSockets {
  public:
    OpenedSocket open(WorkerContext& job, const std::string& host, int port,
                      double timeoutSeconds) override;
};

}  // namespace platform::qt
