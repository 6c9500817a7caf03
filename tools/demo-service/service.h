#pragma once
// The whole demo service in one object: the web service with its clip files, directions
// and push channel on the HTTP port, the frame stream and the snapshot server. main runs
// one; tests run one in-process.

#include <filesystem>
#include <memory>

#include "tools/demo-service/options.h"
#include "tools/demo-service/world.h"

namespace demo {

struct ServiceSettings {
    Options options;
    // Where base clips are made once for every run on this machine.
    std::filesystem::path clipCache = std::filesystem::temp_directory_path() / "tracker-demo-clips";
    WorldTiming timing;
    // How long answers wait in the HttpSlow mode.
    double slowAnswerPause = 5;
    Clock clock;  // none: the system clock
};

struct Ports {
    int http = 0;
    int stream = 0;  // 0 when nothing listens (StreamRefused)
    int snapshot = 0;
};

class Service {
  public:
    // Reads the data, prepares the clips; throws std::runtime_error saying what is wrong.
    explicit Service(ServiceSettings settings);
    ~Service();  // stops
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Listens on every port and serves in the background; throws std::runtime_error when
    // a port cannot be listened on.
    Ports start();
    // Ends every listener, connection and background thread.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demo
