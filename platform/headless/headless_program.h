#pragma once
// The entry of a headless program: runs the app on the headless runtime and drives it by
// script. The brand programs read their command line with brands/brand_options.h.

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/headless/headless_runtime.h"
#include "platform/ui/application.h"

namespace platform::headless {

struct ProgramSettings {
    RuntimeOptions runtime;
    std::filesystem::path logFile;  // empty: the log stays in memory
    // Drives the app and ends with the script (dumps on standard output); empty: the app
    // runs 3 seconds of virtual time and the screen's dump is printed.
    std::filesystem::path script;
};

// Called once the runtime is installed; makes the app's delegate.
using DelegateFactory = std::function<std::unique_ptr<ui::ApplicationDelegate>()>;

// 0 when the run (and its script) succeeded, 1 when the script failed, 2 when the program
// could not start.
int runHeadlessProgram(const char* program, const ProgramSettings& settings,
                       const DelegateFactory& makeDelegate);

}  // namespace platform::headless
