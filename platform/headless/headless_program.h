#pragma once
// The entry of a headless program: parses the command line, runs the app on the
// headless runtime and drives it by script.
//
//   --script FILE     runs the automation script (else runs 3 seconds and prints the screen)
//   --log-file FILE   also writes the log there
//   --tablet          a tablet instead of a phone
//   --help            prints the usage
//   --NAME VALUE, --NAME=VALUE, --NAME   any other option, handed to the program

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ui/application.h"

namespace platform::headless {

struct ProgramOptions {
    std::string script;
    std::string logFile;
    bool tablet = false;
    bool help = false;
    // The other options by name without the dashes; a bare --NAME has the empty value.
    std::map<std::string, std::string> values;
};

// The options, or why the command line is wrong.
std::variant<ProgramOptions, std::string> parseProgramOptions(int argc, char** argv);

// Called with the options once the runtime is installed; makes the app's delegate.
using DelegateFactory =
    std::function<std::unique_ptr<ui::ApplicationDelegate>(const ProgramOptions&)>;

// Returns 0 when the run (and its script) succeeded, 1 when the script failed, 2 for a
// wrong command line. `optionsHelp` describes the program's own options for --help.
int runHeadlessProgram(int argc, char** argv, const DelegateFactory& makeDelegate,
                       std::string_view optionsHelp = {});

}  // namespace platform::headless
