#pragma once
// The stream server: a TCP listener speaking the four-camera frame protocol.

#include <memory>
#include <string>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/camera_pictures.h"
#include "tools/demo-service/faults.h"

namespace demo {

struct StreamSettings {
    int fps = 10;  // frame packets per second and client; below 1 counts as 1
    Fault fault = Fault::None;
};

class StreamServer {
  public:
    // At most this many clients are served at once; more are closed at once.
    static constexpr int kMaxClients = 16;

    StreamServer(StreamSettings settings, CameraPictures& pictures, AccessLog& log);
    ~StreamServer();  // stops
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    // Listens on `bind`:`port` (0 picks a free port) and serves in the background.
    // Returns the port listened on; throws std::runtime_error when it cannot listen.
    // With Fault::StreamRefused the port is bound but not listened on, so every
    // connection is refused, and that port is returned.
    int start(const std::string& bind, int port);
    // Closes the listener and every client connection and waits for their threads.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
