#pragma once
// The headless runtime's stream sockets: each host and port plays the script a test gave
// it, in virtual time: the connect's outcome after its delay, then bytes arriving in the
// pieces given (a read never joins two pieces), the end of the stream or an error. Waits
// pass as the job's pauses. Every open is recorded with what was written to it.
//
// A host and port without a script refuses the connection.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/run_loop.h"
#include "platform/stream_socket.h"

namespace platform::headless {

class ScriptedSockets : public StreamSockets {
  public:
    struct Step {
        enum class Kind { Bytes, End, Error };
        Kind kind = Kind::Bytes;
        // Virtual seconds after the step before it (the first: after the connect).
        double delay = 0;
        std::string bytes{};
    };
    static Step bytes(std::string piece, double delay = 0) {
        return {.kind = Step::Kind::Bytes, .delay = delay, .bytes = std::move(piece)};
    }
    static Step end(double delay = 0) { return {.kind = Step::Kind::End, .delay = delay}; }
    static Step error(double delay = 0) { return {.kind = Step::Kind::Error, .delay = delay}; }

    struct Script {
        // TimedOut: no answer until the caller's time limit.
        ConnectOutcome connect = ConnectOutcome::Connected;
        double connectDelay = 0;  // capped at the caller's time limit, which then times out
        // After the last step without an end or an error, the stream stays open and silent.
        std::vector<Step> steps{};
    };

    struct Connection {
        std::string host;
        int port = 0;
        double openedAt = 0;
        std::optional<ConnectOutcome> outcome{};  // none while connecting
        std::string written{};                    // every byte written, in order
        std::optional<double> closedAt{};
    };

    explicit ScriptedSockets(RunLoop& runLoop) : runLoop_(runLoop) {}

    // Any thread. Every later open of `host` and `port` plays `script` from its start.
    void script(const std::string& host, int port, Script script);
    void clearScripts();
    // Any thread. Every open so far, in order.
    std::vector<Connection> connections() const;
    void clearConnections();

    OpenedSocket open(WorkerContext& job, const std::string& host, int port,
                      double timeoutSeconds) override;

  private:
    class Socket;

    RunLoop& runLoop_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Script>> scripts_;  // keyed "host:port"
    std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace platform::headless
