#pragma once
// The services a runtime provides to the core. A runtime fills one Environment and
// installs it before the application starts; the core reaches it through env().

#include <cstdint>
#include <filesystem>

#include "platform/blocking_fetch.h"
#include "platform/device.h"
#include "platform/download_session.h"
#include "platform/log.h"
#include "platform/media.h"
#include "platform/push.h"
#include "platform/run_loop.h"
#include "platform/stores.h"
#include "platform/stream_socket.h"
#include "platform/url_connection.h"
#include "platform/window_shown.h"
#include "platform/worker.h"

namespace platform {

inline constexpr std::uint64_t kDefaultClipsMaxBytes = 2048ull * 1024 * 1024;

struct Environment {
    RunLoop* runLoop = nullptr;
    Network* network = nullptr;
    SettingsStore* settings = nullptr;
    SecureStore* secureStore = nullptr;
    Reachability* reachability = nullptr;
    PushService* push = nullptr;
    LogSink* log = nullptr;
    Workers* workers = nullptr;
    BlockingFetcher* fetcher = nullptr;          // called from workers
    StreamSockets* sockets = nullptr;            // called from workers
    DownloadSession* downloadSession = nullptr;  // the process's one, owned by the runtime
    MediaService* media = nullptr;               // without one, players stay of unknown status
    // Read by workers: the runtime keeps it until its workers have ended.
    WindowShown* windowShown = nullptr;
    DeviceInfo device;
    std::filesystem::path documentsDirectory;
    // The most the local copies of clips take in the documents directory.
    std::uint64_t clipsMaxBytes = kDefaultClipsMaxBytes;
};

// Main thread only: what the environment holds belongs to it.
Environment& env();
// Installs `environment` (not owned) as the current one; nullptr uninstalls.
void setEnvironment(Environment* environment);
// Any thread: the installed environment's fetcher as it was at installation, or nullptr.
// For workers' bodies, which must not call env(). A runtime keeps its fetcher alive until
// its workers have ended.
BlockingFetcher* installedFetcher();
// Any thread: the installed environment's sockets, like installedFetcher().
StreamSockets* installedSockets();
// Any thread: the installed environment's run loop, like installedFetcher(), for the
// download session's events to reach the main thread (RunLoop::post).
RunLoop* installedRunLoop();

}  // namespace platform
