#pragma once
// The command line of the Qt brand programs. Every option defaults to the brand's value:
//
//   --service-url URL     the web service's base URL
//   --stream-host HOST    the stream server
//   --stream-port N       its frame stream port
//   --snapshot-port N     its snapshot port
//   --directions-url URL  the directions service
//   --data-dir DIR        settings, documents and clips (default: a folder per brand under
//                         $XDG_DATA_HOME, else ~/.local/share)
//   --log-file FILE       also write the log there
//   --tablet              a tablet's window and idiom instead of a phone's
//   --script FILE         drive the app by the automation script, then end
//   --help                print the options with their defaults
//
// Values follow as the next word or after "=".

#include <filesystem>
#include <string>
#include <variant>

#include "app/brand.h"
#include "platform/qt/qt_program.h"

struct QtBrandOptions {
    Brand brand;  // with the command line's values applied
    platform::qt::ProgramSettings program;
    bool help = false;
};

// The options, or why the command line is wrong.
std::variant<QtBrandOptions, std::string> parseQtBrandOptions(const Brand& brand, int argc,
                                                              const char* const* argv);

// The option list with `brand`'s defaults.
std::string qtBrandUsage(const std::string& program, const Brand& brand);

// $XDG_DATA_HOME/<brand> when that variable holds an absolute path, else
// ~/.local/share/<brand>; the brand's name in lower case.
std::filesystem::path defaultDataDirectory(const Brand& brand);
