#pragma once
// The Qt runtime's services, installed as the current environment for as long as the
// runtime lives. Made on the main thread once the QApplication exists; one at a time.
//
// Under the data directory: settings.ini (the settings store) and Documents/ (the
// documents directory, where downloads land). The password goes to the keychain, never
// under it, in an entry of this data directory's own. Map tiles are cached under
// Cache/tiles.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/qt/keychain_secure_store.h"
#include "platform/qt/posix_stream_sockets.h"
#include "platform/qt/qt_blocking_fetcher.h"
#include "platform/qt/qt_download_transport.h"
#include "platform/qt/qt_media.h"
#include "platform/qt/qt_network.h"
#include "platform/qt/qt_push_service.h"
#include "platform/qt/qt_reachability.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/stream_log.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/qt/tile_loader.h"

namespace platform::qt {

struct RuntimeOptions {
    std::filesystem::path dataDirectory{};
    std::filesystem::path logFile{};  // empty: standard error only
    std::string keychainService{};    // the keychain's service name: the brand's
    std::string serviceURL{};         // the web service, for the reachability rule
    bool tablet = false;              // a tablet's idiom and screen instead of a phone's
    // Where maps take their tiles from ({z}/{x}/{y} filled in) and the credit they show.
    std::string tileURLTemplate = tiles::kOpenStreetMapTemplate;
    std::string tileAttribution = tiles::kOpenStreetMapAttribution;
    std::uint64_t tileCacheBytes = tiles::kDefaultTileCacheBytes;  // the disk cache's limit
    std::uint64_t clipsMaxBytes = kDefaultClipsMaxBytes;           // the local copies of clips
    std::string appName = "Tracker";  // names the app to tile servers (User-Agent)
    std::string pushGatewayURL{};     // empty: push registrations fail
    // How long a download may go without a byte before it fails as timed out.
    int downloadQuietMs = QtDownloadTransport::kDefaultQuietLimitMs;
};

class QtRuntime {
  public:
    // Throws std::runtime_error when the data directory or the log file cannot be made.
    explicit QtRuntime(const RuntimeOptions& options);
    ~QtRuntime();
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    Environment& environment() { return environment_; }
    QtRunLoop& runLoop() { return runLoop_; }
    WindowShown& windowShown() { return windowShown_; }
    QtSettingsStore& settings() { return settings_; }
    KeychainSecureStore& secureStore() { return secureStore_; }

    static std::filesystem::path settingsFile(const std::filesystem::path& dataDirectory);

  private:
    StreamLog log_;
    QtRunLoop runLoop_;
    WindowShown windowShown_;              // outlives the workers that read it
    QtBlockingFetcher fetcher_;            // outlives the workers that call it
    PosixStreamSockets sockets_;           // likewise
    QtDownloadTransport downloads_;        // likewise
    ThreadPoolWorkers workers_{runLoop_};  // joined before the run loop goes
    // Goes before the workers are joined: its transfers are cancelled with the process.
    std::unique_ptr<DownloadSession> downloadSession_;
    QtNetwork network_;
    QtMediaService media_;
    QtSettingsStore settings_;
    KeychainSecureStore secureStore_;
    QtReachability reachability_;
    QtPushService push_;
    Environment environment_;
};

}  // namespace platform::qt
