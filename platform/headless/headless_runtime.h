#pragma once
// The headless runtime: a virtual clock, a scripted network and in-memory stores,
// installed as the current environment for as long as the runtime lives. One at a time.
//
// relaunch() stands for the end of the process and a new start: workers are ended and
// pending run-loop work is dropped, while the stores, the documents directory, the
// network's rules and record and the installation identifier stay. Whatever runs the app
// is owned by the caller, who destroys it before relaunching.

#include <filesystem>
#include <memory>

#include "platform/environment.h"
#include "platform/headless/lockstep_workers.h"
#include "platform/headless/memory_stores.h"
#include "platform/headless/recording_log.h"
#include "platform/headless/recording_push_service.h"
#include "platform/headless/scripted_downloads.h"
#include "platform/headless/scripted_fetcher.h"
#include "platform/headless/scripted_media.h"
#include "platform/headless/scripted_network.h"
#include "platform/headless/scripted_sockets.h"
#include "platform/headless/settable_reachability.h"
#include "platform/headless/virtual_run_loop.h"

namespace platform::headless {

struct RuntimeOptions {
    bool tablet = false;  // a tablet's idiom and screen instead of a phone's
};

class HeadlessRuntime {
  public:
    explicit HeadlessRuntime(RuntimeOptions options = {});
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    VirtualRunLoop& runLoop() { return runLoop_; }
    ScriptedNetwork& network() { return network_; }
    ScriptedFetcher& fetcher() { return fetcher_; }
    ScriptedSockets& sockets() { return sockets_; }
    ScriptedMedia& media() { return media_; }
    DownloadSession& downloadSession() { return *downloadSession_; }
    MemorySettingsStore& settings() { return settings_; }
    MemorySecureStore& secureStore() { return secureStore_; }
    SettableReachability& reachability() { return reachability_; }
    RecordingPushService& push() { return push_; }
    RecordingLog& log() { return log_; }
    LockstepWorkers& workers() { return workers_; }
    Environment& environment() { return environment_; }
    WindowShown& windowShown() { return windowShown_; }
    const std::filesystem::path& documentsDirectory() const {
        return environment_.documentsDirectory;
    }

    // Moves the virtual clock, running what falls due.
    void advance(double seconds) { runLoop_.advance(seconds); }
    void relaunch();

  private:
    VirtualRunLoop runLoop_;
    WindowShown windowShown_;  // outlives the workers that read it
    LockstepWorkers workers_{runLoop_};
    ScriptedNetwork network_{runLoop_};
    ScriptedFetcher fetcher_{network_, runLoop_};      // workers end before it goes
    ScriptedSockets sockets_{runLoop_};                // likewise
    ScriptedDownloads downloads_{network_, runLoop_};  // likewise
    // Made once the documents directory is, for its temporary files.
    std::unique_ptr<DownloadSession> downloadSession_;
    MemorySettingsStore settings_;
    MemorySecureStore secureStore_{runLoop_};
    SettableReachability reachability_;
    RecordingPushService push_;
    RecordingLog log_;
    ScriptedMedia media_{runLoop_, network_};
    Environment environment_;
};

}  // namespace platform::headless
