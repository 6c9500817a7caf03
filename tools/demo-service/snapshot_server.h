#pragma once
// The snapshot server: HTTP, answering /<serial>/camera<n>.jpeg with the camera's picture.

#include <memory>
#include <string>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/camera_pictures.h"

namespace demo {

class SnapshotServer {
  public:
    SnapshotServer(CameraPictures& pictures, AccessLog& log);
    ~SnapshotServer();
    SnapshotServer(const SnapshotServer&) = delete;
    SnapshotServer& operator=(const SnapshotServer&) = delete;

    // Like StreamServer::start.
    int start(const std::string& bind, int port);
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
