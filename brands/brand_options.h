#pragma once
// The command line of the brand programs, one parser for both runtimes. Every option
// defaults to the brand's value:
//
//   --service-url URL     the web service's base URL
//   --stream-host HOST    the stream server
//   --stream-port N       its frame stream port
//   --snapshot-port N     its snapshot port
//   --directions-url URL  the directions service
//   --route-destination LAT,LNG  where the device map's route ends, in degrees
//   --data-dir DIR        Qt only: settings, documents and clips (default: a folder per
//                         brand under $XDG_DATA_HOME, else ~/.local/share); the headless
//                         program keeps its stores in memory and refuses it
//   --tile-url TEMPLATE   Qt only: the map tiles, http or https with {z}, {x} and {y}
//                         (default: OpenStreetMap's)
//   --tile-attribution TEXT  Qt only: the credit the map shows with its tiles
//   --tile-cache-mb N     Qt only: the most the map tiles kept on disk take, in megabytes
//                         (default 256; 0 keeps none); the least recently used go first
//   --clips-max-mb N      Qt only: the most the local copies of clips take, in megabytes
//                         (default 2048); the oldest go first, never the one just stored
//   --download-quiet-ms N  Qt only: how long a clip download may go without a byte before
//                         it fails as timed out, in milliseconds (default 60000); for tests
//   --push-url URL        Qt only: the push gateway the app registers with for a token
//                         and waits on for notifications (default: none, so the
//                         registration fails)
//   --log-file FILE       also write the log there (mode 0600; at 10 MB it moves to FILE.1,
//                         replacing an older one)
//   --tablet              a tablet's screen and idiom instead of a phone's
//   --landscape           Qt only: start with the window turned, where the app allows it
//   --script FILE         drive the app by the automation script, then end
//   --help                print the options with their defaults
//   --version             print the program's name and version
//
// Values follow as the next word or after "="; anything else is refused.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "session/brand.h"

enum class ProgramRuntime { Qt, Headless };

struct BrandOptions {
    Brand brand;                          // with the command line's values applied
    std::filesystem::path dataDirectory;  // the Qt program's
    std::string tileURLTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";  // Qt
    std::string tileAttribution = "© OpenStreetMap contributors";                    // Qt
    std::uint64_t tileCacheMegabytes = 256;                                          // Qt
    std::uint64_t clipsMaxMegabytes = 2048;                                          // Qt
    int downloadQuietMs = 60'000;                                                    // Qt
    std::string pushGatewayURL;     // Qt; empty: no push gateway
    std::filesystem::path logFile;  // empty: no log file
    std::filesystem::path script;   // empty: no script
    bool tablet = false;
    bool landscape = false;  // Qt
    bool help = false;
    bool version = false;
};

// The options, or why the command line is wrong.
std::variant<BrandOptions, std::string> parseBrandOptions(const Brand& brand,
                                                          ProgramRuntime runtime, int argc,
                                                          const char* const* argv);

// The runtime's option list with `brand`'s defaults.
std::string brandUsage(const std::string& program, const Brand& brand, ProgramRuntime runtime);

// "<brand> <version>", the brand's name in lower case: what --version prints.
std::string versionText(const Brand& brand);

// argv[0], or a stand-in when the program was started without it.
const char* programName(int argc, const char* const* argv);

// For a program's main: the options to run with, or the exit status to end with at once:
// 0 after printing the help or the version, 2 after saying on standard error why the command line
// is wrong.
std::variant<BrandOptions, int> readCommandLine(const Brand& brand, ProgramRuntime runtime,
                                                int argc, const char* const* argv);

// $XDG_DATA_HOME/<brand> when that variable holds an absolute path, else
// ~/.local/share/<brand>; the brand's name in lower case.
std::filesystem::path defaultDataDirectory(const Brand& brand);
