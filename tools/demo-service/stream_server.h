#pragma once
// The stream server: a TCP listener speaking the four-camera frame protocol.

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/camera_pictures.h"
#include "tools/demo-service/faults.h"

namespace demo {

struct StreamSettings {
    int fps = 10;
    Fault fault = Fault::None;
};

class StreamServer {
  public:
    StreamServer(StreamSettings settings, CameraPictures& pictures, AccessLog& log);
    ~StreamServer();  // stops
    StreamServer(const StreamServer&) = delete;
    StreamServer& operator=(const StreamServer&) = delete;

    // Listens on `bind`:`port` (0 picks a free port) and serves in the background.
    // Returns the port listened on; throws std::runtime_error when it cannot listen.
    int start(const std::string& bind, int port);
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
