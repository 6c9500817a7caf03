/*
 * Runs one headless session. It opens the optional log file, builds the runtime, launches the
 * application and lets launch work settle on the virtual clock. Then it either runs the script
 * through the automation driver, or idles and prints the screen dump. Each outcome becomes exit
 * code 0, 1 or 2.
 */
#include "platform/headless/headless_program.h"

#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/automation/automation_driver.h"
#include "platform/headless/headless_host.h"
#include "platform/log_file.h"

namespace platform::headless {
namespace {

// Time the launch gets before the script starts, and the whole run without a script.
constexpr double kLaunchSettle = 0.1;
constexpr double kRunWithoutScript = 3.0;

int run(const ProgramSettings& settings, const DelegateFactory& makeDelegate) {
    // A run's own log: what the file held goes.
    std::unique_ptr<LogFile> logFile;
    if (!settings.logFile.empty()) {
        try {
            logFile = std::make_unique<LogFile>(settings.logFile, LogFile::kDefaultLimitBytes,
                                                LogFile::Start::Truncate);
        } catch (const std::runtime_error& error) {
            std::cerr << error.what() << '\n';
            return 2;
        }
    }
    HeadlessRuntime runtime(settings.runtime);
    runtime.log().setEcho(logFile.get());
    int status = 0;
    {
        ui::Application application(makeDelegate());
        application.launch();
        runtime.advance(kLaunchSettle);
        HeadlessHost host(runtime);
        automation::AutomationDriver driver(host, std::cout);
        if (settings.script.empty()) {
            runtime.advance(kRunWithoutScript);
            std::cout << driver.dump();
        } else if (auto result = driver.runScript(settings.script); !result.ok) {
            std::cerr << settings.script.string() << ": " << result.error << '\n';
            status = 1;
        }
    }
    // Removed before the runtime's destructor runs, so lines logged during teardown stay in memory
    // only.
    runtime.log().setEcho(nullptr);
    return status;
}

}  // namespace

int runHeadlessProgram(const char* program, const ProgramSettings& settings,
                       const DelegateFactory& makeDelegate) {
    // An exception from anywhere else in the run, such as failing to create the documents
    // directory, is reported with the program's name and exit code 2.
    try {
        return run(settings, makeDelegate);
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return 2;
    }
}

}  // namespace platform::headless
