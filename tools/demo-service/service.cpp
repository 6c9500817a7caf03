/*
 * Builds and runs the whole demo. Impl reads the options and seed, creates the data directory,
 * access log, camera pictures, clip library, world and web service, and registers every HTTP route
 * on one server. start binds the HTTP server on its own thread, then the stream and snapshot
 * servers, and last a ticker thread that settles the world. stop, also run by the destructor, ends
 * them all once. The world reaches the clip library and the push channel through the two callbacks
 * given to it.
 */
#include "tools/demo-service/service.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/camera_pictures.h"
#include "tools/demo-service/clip_files.h"
#include "tools/demo-service/clip_library.h"
#include "tools/demo-service/directions_route.h"
#include "tools/demo-service/faults.h"
#include "tools/demo-service/map_tiles.h"
#include "tools/demo-service/push_channel.h"
#include "tools/demo-service/reset_server.h"
#include "tools/demo-service/snapshot_server.h"
#include "tools/demo-service/stop_signal.h"
#include "tools/demo-service/stream_server.h"
#include "tools/demo-service/tile_route.h"
#include "tools/demo-service/web_service.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

double systemClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// An empty fault means "none"; a name that faultByName does not know throws.
Fault faultOf(const Options& options) {
    auto fault = faultByName(options.fault.empty() ? "none" : options.fault);
    if (!fault)
        throw std::runtime_error("unknown fault: " + options.fault);
    return *fault;
}

Seed seedOf(const Options& options) {
    // Without --seed, the data file under the compile-time DEMO_SERVICE_SOURCE_DIR is used.
    return loadSeed(options.seedFile.empty() ? fs::path(DEMO_SERVICE_SOURCE_DIR) / "data/demo.json"
                                             : options.seedFile);
}

PictureSettings pictureSettings(const Options& options, const Seed& seed) {
    PictureSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.firstWithTablesThenWithout = faultOf(options) == Fault::StreamNoHuffmanTables;
    // Silent cameras are keyed by unit serial and camera number.
    for (const auto& account : seed.accounts)
        for (const auto& device : account.devices)
            for (int camera : device.silentCameras)
                settings.silentCameras.insert({device.serial, camera});
    return settings;
}

std::set<std::string> unitsOf(const Seed& seed) {
    std::set<std::string> units;
    for (const auto& account : seed.accounts)
        for (const auto& device : account.devices)
            units.insert(device.serial);
    return units;
}

std::unique_ptr<ClipLibrary> clipLibrary(const fs::path& data, const fs::path& cache,
                                         const Seed& seed) {
    auto library = std::make_unique<ClipLibrary>(data / "vid_ftp", cache);
    library->removeEarlierClips();
    // A preparation problem is only printed; the library is still returned and startup goes on.
    if (auto problem = library->prepare(unitsOf(seed)); !problem.empty())
        std::cerr << "tracker-demo-service: no clips: " << problem << std::endl;
    return library;
}

std::unique_ptr<AccessLog> accessLog(const Options& options) {
    auto log = std::make_unique<AccessLog>();
    const auto passwords =
        options.logPasswords ? AccessLog::Passwords::Shown : AccessLog::Passwords::Masked;
    // Without --access-log the log is never opened. A path that cannot be opened stops startup
    // with an exception.
    if (!options.accessLog.empty() && !log->open(options.accessLog, passwords))
        throw std::runtime_error("cannot write the access log " + options.accessLog.string());
    return log;
}

fs::path dataDir(const Options& options) {
    std::error_code error;
    // Directories that already exist are accepted; any other failure throws with the system's
    // message.
    fs::create_directories(options.dataDir, error);
    if (error)
        throw std::runtime_error("cannot make the data directory " + options.dataDir.string() +
                                 ": " + error.message());
    return options.dataDir;
}

}  // namespace

struct Service::Impl {
    // Members are initialized in declaration order, not list order. pictures and clips are
    // declared before world, so they read seed before world takes it by move. push is declared
    // before world, so notify can reach it once the world calls back.
    explicit Impl(ServiceSettings settings)
        : options(std::move(settings.options)),
          fault(faultOf(options)),
          data(dataDir(options)),
          log(accessLog(options)),
          seed(seedOf(options)),
          pictures(pictureSettings(options, seed)),
          clips(clipLibrary(data, settings.clipCache, seed)),
          world(std::move(seed), data / "accounts.json",
                settings.clock ? settings.clock : systemClock, settings.timing,
                {[this](const Clip& clip) { clips->place(clip); },
                 [this](const std::set<std::string>& tokens, const std::string& message) {
                     notify(tokens, message);
                 }},
                fault),
          web(world, fault, settings.slowAnswerPause, stopping) {
        // ResetServer replaces the per-socket handling, so in HttpReset mode the routes added
        // below are registered but never answer.
        if (fault == Fault::HttpReset)
            http = std::make_unique<ResetServer>(*log);
        else
            http = std::make_unique<httplib::Server>();
        // An idle kept-alive connection holds a worker that stop() waits for: keep it short.
        http->set_keep_alive_timeout(1);
        // Runs before routing for every request and logs its method and target. Returning
        // Unhandled lets the normal routes answer the request.
        http->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            log->write(request.method + " " + request.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        web.addRoutes(*http);
        addClipRoutes(*http, clips->folder(), fault, stopping);
        addDirectionsRoute(*http, fault);
        addTileRoute(*http, tiles, fault, settings.slowAnswerPause, stopping);
        push.addRoutes(*http);
        // Under StreamRefused no stream server is made, so its port is never opened, and start and
        // stop skip it.
        if (fault != Fault::StreamRefused)
            stream =
                std::make_unique<StreamServer>(StreamSettings{options.fps, fault}, pictures, *log);
        snapshot = std::make_unique<SnapshotServer>(pictures, *log);
    }

    void notify(const std::set<std::string>& tokens, const std::string& message) {
        // Serialized once as {"aps":{"alert":message}} and queued for every token.
        std::string payload = nlohmann::json{{"aps", {{"alert", message}}}}.dump();
        // Tokens the push channel never handed out are dropped there.
        for (const auto& token : tokens)
            push.push(token, payload);
    }

    int listenHttp() {
        // Port 0 asks for any free port and returns the one bound. Otherwise the requested port is
        // returned on success and -1 on failure.
        int port = options.httpPort == 0 ? http->bind_to_any_port(options.bind)
                   : http->bind_to_port(options.bind, options.httpPort) ? options.httpPort
                                                                        : -1;
        if (port < 0)
            throw std::runtime_error("cannot listen for HTTP on " + options.bind + ":" +
                                     std::to_string(options.httpPort));
        // httpEnded is set when listen_after_bind returns. That also ends the wait loop below if
        // the server never reaches running, so startup does not hang there.
        httpThread = std::thread([this] {
            http->listen_after_bind();
            httpEnded = true;
        });
        // stop() only ends a server that has begun listening.
        while (!http->is_running() && !httpEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port;
    }

    Options options;
    Fault fault;
    fs::path data;
    std::unique_ptr<AccessLog> log;
    Seed seed;
    CameraPictures pictures;
    std::unique_ptr<ClipLibrary> clips;
    StopSignal stopping;
    PushChannel push{fault};
    World world;
    WebService web;
    // About 12 windows' worth of tiles.
    TileCache tiles{StreetGrid::munich(), 512};
    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<StreamServer> stream;
    std::unique_ptr<SnapshotServer> snapshot;
    std::thread httpThread;
    // Atomic because the HTTP thread sets it while listenHttp reads it.
    std::atomic<bool> httpEnded{false};
    std::thread ticker;
    // Makes stop do its work once, whether it is called from start's failure path, directly or
    // from the destructor.
    bool stopped = false;
};

Service::Service(ServiceSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

Service::~Service() {
    stop();
}

Ports Service::start() {
    Impl& s = *impl_;
    Ports ports;
    try {
        ports.http = s.listenHttp();
        if (s.stream)
            ports.stream = s.stream->start(s.options.bind, s.options.streamPort);
        ports.snapshot = s.snapshot->start(s.options.bind, s.options.snapshotPort);
    } catch (...) {
        // Whatever had started before the failure is stopped before the error propagates; the
        // ticker is never started in that case.
        stop();
        throw;
    }
    // Moments and alerts fall due while nobody asks, and alerts are pushed then.
    s.ticker = std::thread([&s] {
        // Calls settle each time waitFor(1) returns false. stop() signals stopping before joining
        // this thread.
        while (!s.stopping.waitFor(1))
            s.world.settle();
    });
    return ports;
}

void Service::stop() {
    Impl& s = *impl_;
    if (s.stopped)
        return;
    s.stopped = true;
    // The stop signal goes first so the ticker can end. The push channel is shut before http->stop
    // so held polls release their worker threads instead of keeping stop waiting.
    s.stopping.stop();
    s.push.shutdown();
    s.http->stop();
    if (s.httpThread.joinable())
        s.httpThread.join();
    if (s.ticker.joinable())
        s.ticker.join();
    if (s.stream)
        s.stream->stop();
    s.snapshot->stop();
}

}  // namespace demo
