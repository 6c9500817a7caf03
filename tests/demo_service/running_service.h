#pragma once
// A whole demo service running in-process on free ports, with its own data directory and
// a clock the test moves by hand.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <httplib.h>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/service.h"

namespace demo::testing {

// Seconds since the epoch, changed only by the test.
class ManualClock {
  public:
    Clock clock() {
        return [this] { return now_.load(); };
    }
    void advance(double seconds) { now_ = now_ + seconds; }

  private:
    std::atomic<double> now_{1'800'000'000};
};

// A directory of its own, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "demo-service-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class RunningService {
  public:
    // `dataDir`: the service's data directory (kept by the caller across restarts).
    RunningService(const std::filesystem::path& dataDir, const std::string& fault = "",
                   double slowAnswerPause = 5,
                   AccessLog::Passwords passwords = AccessLog::Passwords::Masked)
        : accessLog_(dataDir / "access.log") {
        ServiceSettings settings;
        settings.options.httpPort = settings.options.streamPort = settings.options.snapshotPort = 0;
        settings.options.dataDir = dataDir;
        settings.options.accessLog = accessLog_;
        settings.options.logPasswords = passwords == AccessLog::Passwords::Shown;
        settings.options.fault = fault;
        settings.timing.momentDelay = 5;
        settings.slowAnswerPause = slowAnswerPause;
        settings.clock = clock.clock();
        service_ = std::make_unique<Service>(settings);
        ports = service_->start();
    }

    // GET on the HTTP port; `path` starts with "/".
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", ports.http);
        return client.Get(path, headers);
    }
    // The body of a GET of a web service request made by the app's own catalogue
    // (a path relative to the base URL); "" when nothing came back.
    std::string ask(const std::string& request) {
        auto answer = get("/" + request);
        return answer ? answer->body : "";
    }
    // The path ("/vid_ftp/<name>.mp4") of the first clip the "demo" account lists: clip
    // names hold the times of the run.
    std::string firstClipPath() {
        const std::string list = ask("getVideos.php?username=demo&password=demo");
        const auto at = list.find("/vid_ftp/");
        return at == std::string::npos ? "" : list.substr(at, list.find("</url>", at) - at);
    }
    std::string accessLog() const { return fileText(accessLog_); }
    void stop() { service_->stop(); }

    ManualClock clock;
    Ports ports;

  private:
    std::filesystem::path accessLog_;
    std::unique_ptr<Service> service_;
};

}  // namespace demo::testing
