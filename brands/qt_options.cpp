/*
 * Copies the parsed options and the brand's fields onto the Qt runtime's settings, turning the
 * megabyte limits into bytes.
 */
#include "brands/qt_options.h"

platform::qt::ProgramSettings qtProgramSettings(const BrandOptions& options) {
    platform::qt::ProgramSettings settings;
    settings.runtime.dataDirectory = options.dataDirectory;
    settings.runtime.logFile = options.logFile;
    settings.runtime.tablet = options.tablet;
    settings.runtime.serviceURL = options.brand.serviceBaseURL;
    // The brand's display name keys the keychain, just as it names the app and the window.
    settings.runtime.keychainService = options.brand.displayName;
    settings.runtime.appName = options.brand.displayName;
    settings.runtime.tileURLTemplate = options.tileURLTemplate;
    settings.runtime.tileAttribution = options.tileAttribution;
    // Megabytes to bytes in 64-bit arithmetic: the default 256 gives 268,435,456; 0 stays 0, which
    // keeps no tiles.
    settings.runtime.tileCacheBytes = options.tileCacheMegabytes * 1024 * 1024;
    // The default 2048 gives 2,147,483,648, past a 32-bit int's range but within the uint64_t.
    settings.runtime.clipsMaxBytes = options.clipsMaxMegabytes * 1024 * 1024;
    settings.runtime.downloadQuietMs = options.downloadQuietMs;
    settings.runtime.pushGatewayURL = options.pushGatewayURL;
    settings.windowTitle = options.brand.displayName;
    settings.script = options.script;
    settings.landscape = options.landscape;
    return settings;
}
