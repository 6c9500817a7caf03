#pragma once
// A TCP stream to one host and port, used from a worker's body (the live stream's frame
// reader). Every call that may block takes the job and returns at once when the job is
// cancelled, before or during the call. A socket is used from the one worker that opened
// it and closes when it goes.
//
// Each runtime provides it (Environment::sockets): the headless runtime plays a test's
// script in virtual time, the Qt runtime opens a real socket.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/worker.h"

namespace platform {

enum class ConnectOutcome { Connected, Refused, TimedOut, UnknownHost, Failed, Cancelled };

// What waitForEvent() saw first.
enum class StreamEvent {
    BytesAvailable,  // a read would return bytes at once
    End,             // the peer ended the stream and every byte before it has been read
    Error,           // the connection broke (reset, ...) or the socket was closed
    Cancelled,       // the job was cancelled
};

// Short names for log lines: "connected", "refused", ...; "bytes", "end", ...
const char* nameOf(ConnectOutcome outcome);
const char* nameOf(StreamEvent event);

class StreamSocket {
  public:
    virtual ~StreamSocket() = default;

    // Writes all `count` bytes, waiting for room when needed. Returns `count`, or -1 on an
    // error or a cancel (some of the bytes may have gone).
    virtual long write(WorkerContext& job, const void* bytes, std::size_t count) = 0;
    // Blocks until bytes are available, the stream ends, it breaks or the job is cancelled.
    // Bytes left unread, the end and an error are reported again by the next call.
    virtual StreamEvent waitForEvent(WorkerContext& job) = 0;
    // Whether a read would return bytes at once; never blocks.
    virtual bool bytesAvailable() = 0;
    // Reads up to `max` (> 0) bytes into `buffer`: the count read, 0 at the end of the
    // stream, or a negative value on an error or a cancel. Blocks only until at least one
    // byte, the end or an error is there.
    virtual long read(WorkerContext& job, void* buffer, std::size_t max) = 0;
    // Closes the socket; later calls fail (-1, StreamEvent::Error). Closing again does
    // nothing.
    virtual void close() = 0;
};

struct OpenedSocket {
    ConnectOutcome outcome = ConnectOutcome::Failed;
    std::unique_ptr<StreamSocket> socket{};  // set when connected
    std::string detail{};                    // why it failed, for the log
};

class StreamSockets {
  public:
    virtual ~StreamSockets() = default;
    // Called on `job`'s thread; safe from several workers at once. Connects to `host`
    // (a name or an address) and `port` within `timeoutSeconds`. A cancelled job gets
    // ConnectOutcome::Cancelled at once.
    virtual OpenedSocket open(WorkerContext& job, const std::string& host, int port,
                              double timeoutSeconds) = 0;
};

}  // namespace platform
