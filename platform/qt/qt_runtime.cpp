/*
 * Builds the Qt runtime. Each service is a member, made in declaration order. The environment is
 * filled with pointers to them and installed as the current one, and the tile source is set. The
 * destructor undoes this before the members are destroyed. The Documents directory is created
 * under the data directory, and a failure is thrown as std::runtime_error.
 */
#include "platform/qt/qt_runtime.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>
#include <system_error>

namespace platform::qt {
namespace {

std::filesystem::path makeDocumentsDirectory(const std::filesystem::path& dataDirectory) {
    const auto documents = dataDirectory / "Documents";
    std::error_code error;
    // The error-code form succeeds when the directory already exists, and turns a failure into a
    // message that names the path.
    std::filesystem::create_directories(documents, error);
    if (error)
        throw std::runtime_error("cannot create " + documents.string() + ": " + error.message());
    return documents;
}

}  // namespace

std::filesystem::path QtRuntime::settingsFile(const std::filesystem::path& dataDirectory) {
    return dataDirectory / "settings.ini";
}

QtRuntime::QtRuntime(const RuntimeOptions& options)
    : log_(options.logFile),
      downloads_(options.downloadQuietMs),
      settings_(settingsFile(options.dataDirectory)),
      secureStore_(options.keychainService, options.dataDirectory),
      reachability_(options.serviceURL),
      push_(options.pushGatewayURL, options.appName) {
    environment_.runLoop = &runLoop_;
    environment_.network = &network_;
    environment_.settings = &settings_;
    environment_.secureStore = &secureStore_;
    environment_.reachability = &reachability_;
    environment_.push = &push_;
    environment_.log = &log_;
    environment_.workers = &workers_;
    environment_.fetcher = &fetcher_;
    environment_.sockets = &sockets_;
    environment_.media = &media_;
    environment_.windowShown = &windowShown_;
    environment_.documentsDirectory = makeDocumentsDirectory(options.dataDirectory);
    environment_.clipsMaxBytes = options.clipsMaxBytes;
    // Made here, not in the member list, because it needs documentsDirectory, which is only set
    // just above.
    downloadSession_ =
        std::make_unique<DownloadSession>(workers_, downloads_, environment_.documentsDirectory);
    environment_.downloadSession = downloadSession_.get();
    setEnvironment(&environment_);
    tiles::setTileSource({options.tileURLTemplate, options.tileAttribution,
                          options.dataDirectory / "Cache" / "tiles",
                          options.appName + "/1.0 (tracker client)", options.tileCacheBytes});
    // Installed first: a first launch stores the identifier, and a failure is logged.
    environment_.device = makeDeviceInfo(options.tablet, settings_);
    // Pictures are decoded for the pixels they fill, not the points.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        // Only with a GUI application object that has a primary screen; otherwise screenScale
        // keeps the value makeDeviceInfo gave.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            environment_.device.screenScale = screen->devicePixelRatio();
    }
}

QtRuntime::~QtRuntime() {
    // First, so the push worker and any failure it has queued go before the run loop's tasks are
    // discarded and the environment removed.
    push_.stop();
    // Tasks still pending may hold objects that reach the environment when destroyed.
    runLoop_.discardPending();
    // An empty source clears the one set in the constructor.
    tiles::setTileSource({});
    setEnvironment(nullptr);
}

}  // namespace platform::qt
