#pragma once
// The entry of a Qt program: the application object, the runtime, the app in a window,
// and, with a script, the automation driver over it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/qt_runtime.h"
#include "platform/ui/application.h"

namespace platform::qt {

struct ProgramSettings {
    RuntimeOptions runtime;
    std::string windowTitle;
    // Drives the app and ends with the script (dumps on standard output); empty: the app
    // runs until its window is closed.
    std::filesystem::path script;
    // Starts with the window turned, where the app allows it.
    bool landscape = false;
};

// Called once the runtime is installed; makes the app's delegate.
using DelegateFactory = std::function<std::unique_ptr<ui::ApplicationDelegate>()>;

// 0 when the run (and its script) succeeded, 1 when the script failed, 2 when the program
// could not start. Without a display a script runs offscreen; the plain app does not start.
int runQtProgram(const char* program, const ProgramSettings& settings,
                 const DelegateFactory& makeDelegate);

}  // namespace platform::qt
